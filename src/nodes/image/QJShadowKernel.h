#pragma once

#include <QColor>
#include <QImage>

// The blur of a layer's drop shadow: a Gaussian of sigma blur / 2 on the
// alpha of what the layer drew, approximated by three box passes whose widths
// match that sigma's variance. Their joint reach stays within 2 * blur, the
// margin the image layer leaves around its shadow, so nothing is cut.
class QJShadowKernel
{
public:
    explicit QJShadowKernel(float blur);

    // How far, in pixels, the shadow spreads beyond what was drawn.
    int reach() const { return m_radii[0] + m_radii[1] + m_radii[2]; }

    // The shadow of a picture: its alpha blurred, in the colour (times the
    // colour's own alpha), on a picture larger by `reach` on each side. An
    // opaque black shadow is an alpha-only picture, which draws as black; none
    // when there is no memory for it.
    QImage shadowOf(const QImage &picture, const QColor &color) const;

private:
    int m_radii[3] = {0, 0, 0};
};
