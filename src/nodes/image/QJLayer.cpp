/*
 * Draws a tree of layers with QPainter, from a y-up layer space into the painter's y-down space.
 * The centre of each layer's bounds is placed at its position in the superlayer, turned by its
 * rotation. render does that placement and then calls renderInOwnSpace, which applies opacity and
 * chooses either a plain body or a body with a blurred shadow. renderBody draws the background,
 * then the contents, then the sublayers, then the border, so the border lies over everything
 * inside. A clip rectangle in the current layer's painted coordinates is passed down and is
 * narrowed by each layer that masks to its bounds.
 */
#include "nodes/image/QJLayer.h"

#include "nodes/image/QJCreateCGColorWithNSColor.h"
#include "nodes/image/QJPixelBuffers.h"
#include "nodes/image/QJShadowKernel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

void QJLayer::setBackgroundColor(const QColor &color)
{
    const QColor converted = QJCreateCGColorWithNSColor(color);
    // An invalid converted colour leaves no brush, and renderBody then skips the fill.
    m_background = converted.isValid() ? QBrush(converted) : QBrush();
}

void QJLayer::setBorderColor(const QColor &color)
{
    m_borderColor = QJCreateCGColorWithNSColor(color);
}

void QJLayer::setShadowColor(const QColor &color)
{
    m_shadowColor = QJCreateCGColorWithNSColor(color);
}

void QJLayer::setContents(const QImage &pixels, const QSizeF &size)
{
    m_contents = pixels;
    // An empty size falls back to the pixel size. A given size, such as the full size of a reduced
    // decode, is what aspect fill measures against.
    m_contentsSize = size.isEmpty() ? QSizeF(pixels.size()) : size;
}

void QJLayer::addSublayer(std::shared_ptr<QJLayer> layer)
{
    layer->m_superlayer = this;
    m_sublayers.push_back(std::move(layer));
}

QRectF QJLayer::paintedRect(const QRectF &rect)
{
    // Flips a y-up rectangle into the painter's y-down space; e.g. y 10 with height 20 becomes y
    // −30 with height 20.
    return QRectF(rect.x(), -rect.y() - rect.height(), rect.width(), rect.height());
}

void QJLayer::render(QPainter &painter, Decorations decorations, const Clip &clip) const
{
    const QPointF centre = paintedRect(m_bounds).center();
    // Puts the painted centre of the bounds on the y-flipped position. E.g. bounds (0,0,100,50) at
    // position (10,20) give a centre of (50,−25) and an origin of (−40,5).
    const QPointF origin(m_position.x() - centre.x(), -m_position.y() - centre.y());
    painter.save();
    Clip ownClip;
    // Without rotation the clip stays a rectangle, shifted into the layer's space. A rotated
    // rectangle cannot be carried that way, so the painter clips instead and the layer's own clip
    // is left empty.
    if (m_rotation == 0) {
        if (clip)
            ownClip = clip->translated(-origin);
        painter.translate(origin);
    } else {
        if (clip)
            painter.setClipRect(*clip, Qt::IntersectClip);
        painter.translate(m_position.x(), -m_position.y());
        // Radians become degrees, negated so that a positive rotation turns counter-clockwise in
        // the y-up output.
        painter.rotate(-double(m_rotation) * 180.0 / M_PI);
        painter.translate(-centre);
    }
    renderInOwnSpace(painter, decorations, ownClip);
    painter.restore();
}

void QJLayer::renderInOwnSpace(QPainter &painter, Decorations decorations, const Clip &clip) const
{
    // Zero or negative opacity skips the layer and all its sublayers; values above 1 are capped at
    // 1.
    if (m_opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(1.0f, m_opacity));
    if (m_shadowOpacity > 0 && draws(m_decoration, decorations))
        renderWithShadow(painter, decorations, clip);
    else
        renderBody(painter, decorations, clip);
    painter.restore();
}

void QJLayer::renderBody(QPainter &painter, Decorations decorations, const Clip &clip) const
{
    const QRectF rect = paintedRect(m_bounds);
    if (m_background.style() != Qt::NoBrush && draws(m_decoration, decorations))
        painter.fillRect(clip ? rect & *clip : rect, m_background);
    Clip inner = clip;
    // Masking narrows the clip for the contents and sublayers only; the border is drawn with the
    // clip this layer received.
    if (m_masksToBounds)
        inner = clip ? rect & *clip : rect;
    drawContents(painter, inner);
    for (const auto &layer : m_sublayers)
        layer->render(painter, decorations, inner);
    drawBorder(painter, clip);
}

// The layer's drawing goes to a picture aligned with the device's pixels; the
// shadow is that picture's alpha blurred, drawn at the offset below the
// picture itself.
void QJLayer::renderWithShadow(QPainter &painter, Decorations decorations, const Clip &clip) const
{
    const QTransform world = painter.worldTransform();
    const QRectF drawn = clip ? paintedRect(m_bounds) & *clip : paintedRect(m_bounds);
    // The device rectangle is widened by one pixel on each side so that antialiased edges fit
    // inside the group image.
    const QRect device = world.mapRect(drawn).toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage group = QJPixelBuffers::image(device.size(), QImage::Format_ARGB32_Premultiplied);
    // When nothing would be visible or no buffer is available, the body is drawn without a shadow.
    if (drawn.isEmpty() || group.isNull()) {
        renderBody(painter, decorations, clip);
        return;
    }
    group.fill(Qt::transparent);
    {
        QPainter groupPainter(&group);
        groupPainter.setRenderHints(painter.renderHints());
        // The group painter keeps the world transform, shifted so that the device rectangle's
        // top-left corner lands on pixel (0,0).
        groupPainter.setWorldTransform(world * QTransform::fromTranslate(-device.x(), -device.y()));
        renderBody(groupPainter, decorations, clip);
    }
    const QJShadowKernel kernel(m_shadowRadius);
    const QImage shadow = kernel.shadowOf(group, m_shadowColor);
    // Mapping two points and subtracting cancels the translation, leaving the offset as a device
    // vector; y is negated because the offset is upward.
    const QPointF offset = world.map(QPointF(m_shadowOffset.x(), -m_shadowOffset.y())) - world.map(QPointF());

    painter.save();
    painter.resetTransform();
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * std::min(1.0f, m_shadowOpacity));
    // The shadow is drawn first, so the body lands on top of it. The transform was reset because
    // both images are in device pixels.
    painter.drawImage(QPointF(device.topLeft()) - QPointF(kernel.reach(), kernel.reach()) + offset, shadow);
    painter.setOpacity(opacity);
    painter.drawImage(device.topLeft(), group);
    painter.restore();
}

// The picture is scaled to the size it is drawn at first (area-averaged when
// smaller) and then drawn one to one: the painter's own filtering is bilinear
// and leaves aliasing below half size.
void QJLayer::drawContents(QPainter &painter, const Clip &clip) const
{
    if (m_contents.isNull() || m_contentsSize.isEmpty())
        return;
    const QRectF rect = paintedRect(m_bounds);
    QRectF target = rect;
    if (m_gravity == ContentsGravity::ResizeAspectFill) {
        // Aspect fill scales by the larger ratio and centres the result. E.g. contents of
        // 4000×3001 in 2000×1500 give 2000×1500.5, overhanging by 0.25 at the top and bottom.
        const qreal factor = std::max(rect.width() / m_contentsSize.width(), rect.height() / m_contentsSize.height());
        const QSizeF size = m_contentsSize * factor;
        target = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    const QRectF visible = clip ? target & *clip : target;
    if (visible.isEmpty() || target.isEmpty())
        return;
    const QSize pixelSize(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
    // The scaled copy is rebuilt only when the contents image or the target's pixel size changes.
    if (m_scaledFrom != m_contents.cacheKey() || m_scaledContents.size() != pixelSize) {
        m_scaledContents = m_contents.size() == pixelSize
                               ? m_contents
                               : m_contents.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledFrom = m_contents.cacheKey();
    }
    const qreal sx = pixelSize.width() / target.width();
    const qreal sy = pixelSize.height() / target.height();
    // Maps the visible part of the target into the scaled copy's pixels, so a clipped draw copies
    // only that part.
    const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
                        visible.height() * sy);
    painter.drawImage(visible, m_scaledContents, source);
}

void QJLayer::drawBorder(QPainter &painter, const Clip &clip) const
{
    if (m_borderWidth <= 0 || !m_borderColor.isValid())
        return;
    const QRectF outer = paintedRect(m_bounds);
    // The border width is capped at half the shorter side so the inner rectangle never turns
    // inside out; e.g. 30 on a 40×100 layer becomes 20.
    const qreal width = std::min<qreal>(m_borderWidth, std::min(outer.width(), outer.height()) / 2);
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    QPainterPath frame;
    // With the odd-even rule, only the ring between the outer and inner rectangles is filled.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(clip ? outer & *clip : outer);
    frame.addRect(clip ? inner & *clip : inner);
    painter.fillPath(frame, m_borderColor);
}
