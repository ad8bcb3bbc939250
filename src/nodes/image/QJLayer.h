#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// A node of a layer tree, with what the image scenes use: bounds, position,
// rotation about the centre, a background colour or pattern, an inner border,
// clipping, a blurred drop shadow, opacity, contents filled or stretched into
// the bounds, and sublayers.
//
// Geometry is y-up, as the scenes compute it: a layer's bounds are in its own
// space, its position places the centre of its bounds in its superlayer's
// space, and a positive rotation turns counter-clockwise. Painting turns y-up
// into the painter's y-down once per layer (y negated, angles negated), so
// pictures are never drawn through a mirroring transform.
class QJLayer
{
public:
    // Editor decorations (a framing's check background and card shadow) are
    // drawn on screen and left out of rendered pictures.
    enum class Decorations { Include, Exclude };
    enum class ContentsGravity { ResizeAspectFill, Resize };

    QJLayer() = default;
    virtual ~QJLayer() = default;
    QJLayer(const QJLayer &) = delete;
    QJLayer &operator=(const QJLayer &) = delete;

    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF &bounds) { m_bounds = bounds; }
    // The platform animated these; here they are the plain setters.
    void setBoundsWithoutAnimation(const QRectF &bounds) { setBounds(bounds); }
    QPointF position() const { return m_position; }
    void setPosition(const QPointF &position) { m_position = position; }
    // Radians, counter-clockwise.
    float rotation() const { return m_rotation; }
    void setRotation(float radians) { m_rotation = radians; }

    // A colour or a tiled pattern; no brush is no background.
    QBrush background() const { return m_background; }
    void setBackground(const QBrush &background) { m_background = background; }
    void setBackgroundColor(const QColor &color);

    float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(float width) { m_borderWidth = width; }
    void setBorderWidthWithoutAnimation(float width) { setBorderWidth(width); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);

    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }

    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity) { m_shadowOpacity = opacity; }
    float shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(float radius) { m_shadowRadius = radius; }
    // y-up: a positive y moves the shadow up.
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF &offset) { m_shadowOffset = offset; }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color);

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }

    // The picture and the size it stands for (the pixels may be a reduced
    // decode of a larger picture).
    const QImage &contents() const { return m_contents; }
    QSizeF contentsSize() const { return m_contentsSize; }
    void setContents(const QImage &pixels, const QSizeF &size);
    ContentsGravity contentsGravity() const { return m_gravity; }
    void setContentsGravity(ContentsGravity gravity) { m_gravity = gravity; }

    // Whether this layer's background and shadow are editor decorations.
    bool isDecoration() const { return m_decoration; }
    void setDecoration(bool decoration) { m_decoration = decoration; }

    const std::vector<std::shared_ptr<QJLayer>> &sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<QJLayer> layer);
    QJLayer *superlayer() const { return m_superlayer; }

    // Draws the layer and its sublayers where it sits in its superlayer, the
    // painter being in the superlayer's y-down space.
    void render(QPainter &painter, Decorations decorations) const { render(painter, decorations, std::nullopt); }
    // The same in the layer's own y-down space: bounds (x, y, w, h) are drawn
    // at (x, -y - h).
    void renderInOwnSpace(QPainter &painter, Decorations decorations) const
    {
        renderInOwnSpace(painter, decorations, std::nullopt);
    }

    // A y-up rectangle of this layer's space in its y-down painting space.
    static QRectF paintedRect(const QRectF &rect);

private:
    // A clip is a rectangle of the painting space, carried down while layers
    // stay axis-aligned and applied by cutting what is drawn: the raster
    // engine's clip to a rotated rectangle has jagged edges.
    using Clip = std::optional<QRectF>;
    void render(QPainter &painter, Decorations decorations, const Clip &clip) const;
    void renderInOwnSpace(QPainter &painter, Decorations decorations, const Clip &clip) const;
    void renderBody(QPainter &painter, Decorations decorations, const Clip &clip) const;
    void renderWithShadow(QPainter &painter, Decorations decorations, const Clip &clip) const;
    void drawContents(QPainter &painter, const Clip &clip) const;
    void drawBorder(QPainter &painter, const Clip &clip) const;
    bool draws(bool decorated, Decorations decorations) const
    {
        return !decorated || decorations == Decorations::Include;
    }

    QRectF m_bounds;
    QPointF m_position;
    float m_rotation = 0;
    QBrush m_background;
    float m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_masksToBounds = false;
    float m_shadowOpacity = 0;
    float m_shadowRadius = 3;
    QPointF m_shadowOffset{0, -3};
    QColor m_shadowColor = Qt::black;
    float m_opacity = 1;
    QImage m_contents;
    QSizeF m_contentsSize;
    ContentsGravity m_gravity = ContentsGravity::Resize;
    bool m_decoration = false;
    std::vector<std::shared_ptr<QJLayer>> m_sublayers;
    QJLayer *m_superlayer = nullptr;

    // The contents scaled to the size they are drawn at, kept while neither
    // changes: an overlay repaints far more often than settings change.
    mutable QImage m_scaledContents;
    mutable qint64 m_scaledFrom = 0;
};
