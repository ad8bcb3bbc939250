#pragma once

#include "nodes/image/QJLayer.h"

#include <QUrl>

// A layer whose background may be a picture tiled without gaps at its own
// pixel size from the layer's origin.
class QJPatternLayer : public QJLayer
{
public:
    // The background: a colour, a pattern, or no brush.
    QBrush backgroundPattern() const { return background(); }
    // The picture the pattern was made from; null for none or a plain colour.
    QImage backgroundPatternImage() const { return m_patternImage; }

    // A null picture clears the background.
    void setBackgroundPattern(const QImage &picture);
    // The first picture of the file; clears the background when the file
    // gives none.
    void setBackgroundPattern(const QUrl &url);

private:
    QImage m_patternImage;
};
