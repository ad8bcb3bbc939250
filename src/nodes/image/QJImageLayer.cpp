/*
 * Holds one picture and a chain of nested layers (framing, centering, shadow, rotation, border,
 * image) whose geometry is derived from the image settings, and renders that chain to a bitmap.
 * refresh recomputes the layers from the innermost outward. The picture's rectangle sizes the
 * border box, the border box is rotated, the rotated box gains room for the shadow, and that
 * padded box sizes the framing and fixes where it sits in this layer. Each step reads bounds that
 * the step before it just set. The decoded picture waits in m_image and reaches the image layer
 * only on refresh.
 */
#include "nodes/image/QJImageLayer.h"

#include "foundation/QJLog.h"
#include "nodes/image/QJCreateCGColorWithNSColor.h"
#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJPixelBuffers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool isEvenWhole(float value)
{
    // True only for whole even values such as 0 or 4; 3 and 4.5 give false.
    return value == std::floor(value) && std::fmod(value, 2.0f) == 0.0f;
}

} // namespace

std::shared_ptr<QJImageLayer> QJImageLayer::make()
{
    return std::make_shared<QJImageLayer>();
}

QJImageLayer::QJImageLayer()
    : m_framingLayer(std::make_shared<QJCheckPatternLayer>()),
      m_centeringLayer(std::make_shared<QJLayer>()),
      m_shadowLayer(std::make_shared<QJLayer>()),
      m_rotationLayer(std::make_shared<QJLayer>()),
      m_borderLayer(std::make_shared<QJLayer>()),
      m_imageLayer(std::make_shared<QJLayer>())
{
    // The framing layer is marked a decoration, so its fixed shadow is drawn only when the render
    // admits decorations; transformedBitmap passes Decorations::Exclude.
    m_framingLayer->setDecoration(true);
    m_framingLayer->setShadowOpacity(0.25f);
    m_framingLayer->setShadowOffset(QPointF(0, -3));
    m_framingLayer->setShadowRadius(10);
    m_framingLayer->setShadowColor(QColor(0, 0, 0));
    // The border layer clips its contents and sublayers, so a filled picture larger than the box
    // is cut at the box.
    m_borderLayer->setMasksToBounds(true);
    m_borderLayer->addSublayer(m_imageLayer);
    m_rotationLayer->addSublayer(m_borderLayer);
    m_shadowLayer->addSublayer(m_rotationLayer);
    m_centeringLayer->addSublayer(m_shadowLayer);
    m_framingLayer->addSublayer(m_centeringLayer);
    addSublayer(m_framingLayer);
}

void QJImageLayer::setImageBorderColor(const QColor &color)
{
    m_imageBorderColor = QJCreateCGColorWithNSColor(color);
}

void QJImageLayer::setImageShadowColor(const QColor &color)
{
    m_imageShadowColor = QJCreateCGColorWithNSColor(color);
}

void QJImageLayer::setFileURL(const QUrl &url)
{
    // Only local files are read; any other URL leaves the current picture as it was.
    if (!url.isLocalFile())
        return;
    // Pixels only as large as the current settings draw them (a JPEG decodes
    // reduced); set the picture after the settings.
    const QJImageDecoder decoder = QJImageDecoder::forFile(url.toLocalFile());
    // The header's upright size is read first, so the size drawn under the current settings can
    // choose a JPEG reduction. A failed decode keeps the previous picture.
    if (std::optional<QJDecodedImage> image = decoder.decode(pictureDrawnSize(QSizeF(decoder.uprightSize()))))
        m_image = std::move(image);
}

void QJImageLayer::setImage(const std::optional<QJDecodedImage> &image)
{
    m_image = image;
}

QSizeF QJImageLayer::imageRectSize(const QSizeF &picture) const
{
    const float W = float(picture.width());
    const float H = float(picture.height());
    const float maxWidth = m_imageMaxWidth;
    const float maxHeight = m_imageMaxHeight;
    // The percent is rounded to a whole number. Mode 1 and the maximum-box clamps below replace it
    // with an unrounded value.
    float s = std::round(m_imageScale);
    float w = 0;
    float h = 0;
    switch (m_imageScaleMode) {
    case 1:
        // Fill takes the larger of the two ratios, so both sides reach the box; e.g. a 4000×3000
        // picture in a 2000×2000 box gets about 66.67 percent, about 2666.67×2000.
        s = std::max(maxWidth / W * 100.0f, maxHeight / H * 100.0f);
        w = W * s / 100.0f;
        h = H * s / 100.0f;
        break;
    case 2:
        w = maxWidth;
        h = maxHeight;
        break;
    case 3:
        w = W;
        h = H;
        break;
    default:
        // The height clamp uses the scale the width clamp may already have lowered, so with both
        // enabled the smaller scale wins. E.g. 4000×3000 with a width limit of 2000 gives s = 50,
        // so 2000×1500.
        if (m_imageMaxWidthEnable && s * W / 100.0f > maxWidth)
            s = maxWidth / W * 100.0f;
        if (m_imageMaxHeightEnable && H * s / 100.0f > maxHeight)
            s = maxHeight / H * 100.0f;
        w = W * s / 100.0f;
        h = H * s / 100.0f;
        break;
    }
    // Each side is rounded down to an even number; e.g. 1333.3 becomes 666 × 2 = 1332, whose half
    // is whole.
    w = std::floor(w / 2.0f) * 2.0f;
    h = std::floor(h / 2.0f) * 2.0f;
    return QSizeF(w, h);
}

QSizeF QJImageLayer::pictureDrawnSize(const QSizeF &picture) const
{
    const QSizeF rect = imageRectSize(picture);
    // Stretch mode draws exactly the rectangle, and an empty picture would divide by zero below.
    if (m_imageScaleMode == 2 || picture.isEmpty())
        return rect;
    // This scales the picture by the larger ratio, as drawContents does for aspect fill. E.g.
    // 4000×3001 with a rectangle of 2000×1500 gives ratios 0.5 and about 0.49983, so the drawn
    // size is 2000×1500.5.
    return picture * std::max(rect.width() / picture.width(), rect.height() / picture.height());
}

void QJImageLayer::refresh()
{
    refreshImageLayer();
    refreshBorderLayer();
    refreshRotationLayer();
    refreshShadowLayer();
    refreshFramingLayer();
}

// Without a picture the image layer keeps its last size.
void QJImageLayer::refreshImageLayer()
{
    if (!m_image)
        return;
    // The rectangle comes from the full upright size, not the decoded pixels, so a JPEG decoded at
    // a reduction keeps the same geometry.
    const QSizeF size = imageRectSize(QSizeF(m_image->size));
    m_imageLayer->setBounds(QRectF(QPointF(), size));
    m_imageLayer->setPosition(QPointF());
    // The contents size is the full size, so aspect fill uses the picture's true proportions even
    // when fewer pixels were decoded.
    m_imageLayer->setContents(m_image->pixels, QSizeF(m_image->size));
    m_imageLayer->setContentsGravity(m_imageScaleMode == 2 ? ContentsGravity::Resize
                                                           : ContentsGravity::ResizeAspectFill);
}

void QJImageLayer::refreshBorderLayer()
{
    const float borderWidth = m_imageBorderWidth;
    // A border wider than 1 grows the box by 2 × (width − 1). E.g. width 5 adds 4 on each side;
    // the border is drawn inside the bounds, so in mode 0 it covers the picture's outermost pixel.
    const float extra = borderWidth > 1.0f ? 2.0f * (borderWidth - 1.0f) : 0.0f;
    const QSizeF image = m_imageLayer->bounds().size();
    // In modes other than 0 the box is the maximum box rather than the picture. The picture is
    // centred in it, and the border layer's mask cuts what overhangs.
    const float boxWidth = std::floor(m_imageScaleMode != 0 ? m_imageMaxWidth : float(image.width()));
    const float boxHeight = std::floor(m_imageScaleMode != 0 ? m_imageMaxHeight : float(image.height()));
    const float width = boxWidth + extra;
    const float height = boxHeight + extra;
    m_borderLayer->setBounds(QRectF(-width / 2.0f, -height / 2.0f, width, height));
    m_borderLayer->setPosition(QPointF());
    m_borderLayer->setBorderWidth(borderWidth);
    m_borderLayer->setBorderColor(m_imageBorderColor);
}

void QJImageLayer::refreshRotationLayer()
{
    m_rotationLayer->setBounds(m_borderLayer->bounds());
    m_rotationLayer->setPosition(QPointF());
    // Degrees to radians; e.g. 90 becomes π/2.
    m_rotationLayer->setRotation(m_imageRotation / 360.0f * 2.0f * float(M_PI));
}

void QJImageLayer::refreshShadowLayer()
{
    // The box around the rotated border rectangle.
    const QRectF border = m_borderLayer->bounds();
    const float halfWidth = float(border.width()) / 2.0f;
    const float halfHeight = float(border.height()) / 2.0f;
    const float angle = m_rotationLayer->rotation();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const float x : {-halfWidth, halfWidth}) {
        for (const float y : {-halfHeight, halfHeight}) {
            // Each corner is rotated about the centre, and the extremes give the box around it;
            // e.g. 100×50 turned by 90° gives 50×100.
            const float rx = x * c - y * s;
            const float ry = x * s + y * c;
            minX = first ? rx : std::min(minX, rx);
            maxX = first ? rx : std::max(maxX, rx);
            minY = first ? ry : std::min(minY, ry);
            maxY = first ? ry : std::max(maxY, ry);
            first = false;
        }
    }
    const float sw = maxX - minX;
    const float sh = maxY - minY;
    m_shadowLayer->setBounds(QRectF(-sw / 2.0f, -sh / 2.0f, sw, sh));
    m_shadowLayer->setPosition(QPointF());

    float alpha = m_imageShadowAlpha;
    float blur = m_imageShadowBlur;
    float ox = m_imageShadowOffsetX;
    float oy = m_imageShadowOffsetY;
    // The shadow is off below 1 percent alpha, or when it has neither blur nor offset to show.
    // Zeroing blur and offsets also removes their room below.
    if (alpha < 1.0f || (blur < 0.5f && std::fabs(ox) < 0.5f && std::fabs(oy) < 0.5f))
        alpha = blur = ox = oy = 0;
    // The alpha percent becomes an opacity between 0 and 1.
    m_shadowLayer->setShadowOpacity(alpha / 100.0f);
    m_shadowLayer->setShadowRadius(blur);
    m_shadowLayer->setShadowOffset(QPointF(ox, oy));
    if (m_imageShadowColor.isValid())
        m_shadowLayer->setShadowColor(m_imageShadowColor);

    // Room for the shadow's blur and offset on every side.
    const float b2 = 2.0f * blur;
    // Each side gets twice the blur less the offset toward it, never negative; e.g. blur 5 and
    // offset y 3 give 7 below and 13 above.
    const float lowX = std::max(0.0f, b2 - ox);
    const float highX = std::max(0.0f, b2 + ox);
    const float lowY = std::max(0.0f, b2 - oy);
    const float highY = std::max(0.0f, b2 + oy);
    const float width = sw + lowX + highX;
    const float height = sh + lowY + highY;
    // The padding is uneven, so the shadow box sits off-centre inside the centering bounds by the
    // offset.
    m_centeringLayer->setBounds(QRectF(-(sw / 2.0f + lowX), -(sh / 2.0f + lowY), width, height));
}

void QJImageLayer::refreshFramingLayer()
{
    const QSizeF size = m_centeringLayer->bounds().size();
    // The framing is exactly as large as the centering bounds, so it holds the rotated border and
    // the shadow's room.
    m_framingLayer->setBounds(QRectF(QPointF(), size));
    // The centering rectangle's lower-left corner on the framing's origin.
    m_centeringLayer->setPosition(QPointF(float(size.width()) / 2.0f, float(size.height()) / 2.0f));

    // Centred in the root, moved half a pixel where that puts it on whole
    // pixels.
    const QSizeF root = bounds().size();
    float x = float(root.width()) / 2.0f;
    float y = float(root.height()) / 2.0f;
    // If the framing's width and the root's differ in parity, the half-pixel shift puts the
    // framing's left edge on a whole pixel. E.g. a framing 101 wide in a root 200 wide sits at
    // 100.5, so its left edge is at 50.
    if (isEvenWhole(float(size.width())) != isEvenWhole(float(root.width())))
        x += 0.5f;
    if (isEvenWhole(float(size.height())) != isEvenWhole(float(root.height())))
        y += 0.5f;
    m_framingLayer->setPosition(QPointF(x, y));
}

std::optional<QJBitmap> QJImageLayer::transformedBitmap()
{
    // Refreshing first makes the bitmap follow the current settings, not those of the last
    // refresh.
    refresh();
    const QSizeF framing = m_framingLayer->bounds().size();
    // Sizes are rounded down to whole pixels; e.g. 1001.6 becomes 1001.
    const float height = std::floor(float(framing.height()));
    const float width = std::floor(float(framing.width()));
    if (height <= 0) {
        QJLog::line(QStringLiteral("transformedBitmap: image height was zero."));
        return std::nullopt;
    }
    if (width <= 0) {
        QJLog::line(QStringLiteral("transformedBitmap: image width was zero."));
        return std::nullopt;
    }
    static const QString contextFailure =
        QStringLiteral("transformedBitmap: could not create a context to render an image layer.");
    // Written to refuse sizes that are no number too.
    if (!(width <= maximumBitmapSide && height <= maximumBitmapSide
          && double(width) * height <= maximumBitmapPixels)) {
        // E.g. 16384 by 16384 passes both side checks, but its 268,435,456 pixels are twice
        // maximumBitmapPixels, so it is refused here.
        QJLog::line(contextFailure);
        return std::nullopt;
    }
    QImage bitmap = QJPixelBuffers::image(QSize(int(width), int(height)), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) {
        QJLog::line(contextFailure);
        return std::nullopt;
    }
    // Clearing first makes every pixel the layers leave uncovered transparent.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The framing's own space, y-up from the bitmap's lower-left corner.
    painter.translate(0, bitmap.height());
    // renderInOwnSpace ignores the framing's own position, so the bitmap's origin is the framing's
    // lower-left corner.
    m_framingLayer->renderInOwnSpace(painter, Decorations::Exclude);
    painter.end();
    return QJBitmap{bitmap, QString()};
}
