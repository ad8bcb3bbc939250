#pragma once

#include "nodes/image/QJBitmap.h"
#include "nodes/image/QJCheckPatternLayer.h"
#include "nodes/image/QJDecodedImage.h"
#include "nodes/image/QJLinenPatternLayer.h"

#include <QUrl>

#include <optional>

// One picture with the system's image settings (scale mode and percent, a
// maximum box, border, rotation, drop shadow), as a tree of layers the image
// editor shows and as a rendered bitmap for output files and previews. Both
// use the same geometry.
//
// Sizes are computed in single precision, each expression left to right as
// the settings' rules state it: the even rounding of the picture's size turns
// the last bits of a product into two pixels, and published sizes must not
// depend on the precision used.
class QJImageLayer : public QJLinenPatternLayer
{
public:
    // A layer with the default settings and its sublayers.
    static std::shared_ptr<QJImageLayer> make();
    QJImageLayer();

    // 0 percent with an optional maximum box, 1 fill the box, 2 stretch to the
    // box, 3 native size in the box; other values size as 0 and box as 1–3.
    int imageScaleMode() const { return m_imageScaleMode; }
    void setImageScaleMode(int mode) { m_imageScaleMode = mode; }
    float imageScale() const { return m_imageScale; }
    void setImageScale(float scale) { m_imageScale = scale; }
    bool imageMaxWidthEnable() const { return m_imageMaxWidthEnable; }
    void setImageMaxWidthEnable(bool enable) { m_imageMaxWidthEnable = enable; }
    bool imageMaxHeightEnable() const { return m_imageMaxHeightEnable; }
    void setImageMaxHeightEnable(bool enable) { m_imageMaxHeightEnable = enable; }
    float imageMaxWidth() const { return m_imageMaxWidth; }
    void setImageMaxWidth(float width) { m_imageMaxWidth = width; }
    float imageMaxHeight() const { return m_imageMaxHeight; }
    void setImageMaxHeight(float height) { m_imageMaxHeight = height; }
    // Degrees, counter-clockwise in the output.
    float imageRotation() const { return m_imageRotation; }
    void setImageRotation(float degrees) { m_imageRotation = degrees; }
    float imageBorderWidth() const { return m_imageBorderWidth; }
    void setImageBorderWidth(float width) { m_imageBorderWidth = width; }
    QColor imageBorderColor() const { return m_imageBorderColor; }
    void setImageBorderColor(const QColor &color);
    QColor imageShadowColor() const { return m_imageShadowColor; }
    void setImageShadowColor(const QColor &color);
    // Percent, 0 to 100.
    float imageShadowAlpha() const { return m_imageShadowAlpha; }
    void setImageShadowAlpha(float alpha) { m_imageShadowAlpha = alpha; }
    float imageShadowBlur() const { return m_imageShadowBlur; }
    void setImageShadowBlur(float blur) { m_imageShadowBlur = blur; }
    float imageShadowOffsetX() const { return m_imageShadowOffsetX; }
    void setImageShadowOffsetX(float offset) { m_imageShadowOffsetX = offset; }
    // Upward.
    float imageShadowOffsetY() const { return m_imageShadowOffsetY; }
    void setImageShadowOffsetY(float offset) { m_imageShadowOffsetY = offset; }

    // The first picture of a file, decoded only as large as the current
    // settings draw it; a file that gives none leaves the picture.
    void setFileURL(const QUrl &url);
    void setImage(const std::optional<QJDecodedImage> &image);

    std::shared_ptr<QJCheckPatternLayer> framingLayer() const { return m_framingLayer; }
    std::shared_ptr<QJLayer> centeringLayer() const { return m_centeringLayer; }
    std::shared_ptr<QJLayer> shadowLayer() const { return m_shadowLayer; }
    std::shared_ptr<QJLayer> rotationLayer() const { return m_rotationLayer; }
    std::shared_ptr<QJLayer> borderLayer() const { return m_borderLayer; }
    std::shared_ptr<QJLayer> imageLayer() const { return m_imageLayer; }

    // The picture's rectangle for a picture of this size under the current
    // settings, its sides rounded down to even numbers.
    QSizeF imageRectSize(const QSizeF &picture) const;
    // The size the whole picture is drawn at inside that rectangle (larger
    // than it when the picture fills it); a decode need not be larger.
    QSizeF pictureDrawnSize(const QSizeF &picture) const;

    // Recomputes the tree from the settings (a change takes effect here).
    void refresh();
    void refreshImageLayer();
    void refreshBorderLayer();
    void refreshRotationLayer();
    void refreshShadowLayer();
    void refreshFramingLayer();

    // Refreshes and renders the picture without the editor's decorations;
    // none, with a log line, when there is nothing to render or the bitmap
    // would be too large.
    std::optional<QJBitmap> transformedBitmap();

    // The largest bitmap rendered: a box from a bundle, an archive or a key
    // path could otherwise ask for tens of gigabytes.
    static constexpr int maximumBitmapSide = 16384;
    static constexpr qint64 maximumBitmapPixels = qint64(128) << 20;

private:
    int m_imageScaleMode = 0;
    float m_imageScale = 100;
    bool m_imageMaxWidthEnable = true;
    bool m_imageMaxHeightEnable = false;
    float m_imageMaxWidth = 2000;
    float m_imageMaxHeight = 2000;
    float m_imageRotation = 0;
    float m_imageBorderWidth = 0;
    QColor m_imageBorderColor = QColor(0, 0, 0);
    QColor m_imageShadowColor = QColor(0, 0, 0);
    float m_imageShadowAlpha = 0;
    float m_imageShadowBlur = 5;
    float m_imageShadowOffsetX = 0;
    float m_imageShadowOffsetY = 3;

    std::optional<QJDecodedImage> m_image;

    std::shared_ptr<QJCheckPatternLayer> m_framingLayer;
    std::shared_ptr<QJLayer> m_centeringLayer;
    std::shared_ptr<QJLayer> m_shadowLayer;
    std::shared_ptr<QJLayer> m_rotationLayer;
    std::shared_ptr<QJLayer> m_borderLayer;
    std::shared_ptr<QJLayer> m_imageLayer;
};
