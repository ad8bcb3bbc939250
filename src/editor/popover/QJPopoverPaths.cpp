/*
 * Builds the popover's outline and top highlight as Bezier paths. The outline is a rounded
 * rectangle 18 in from the bounds, with a corner radius of at most 5. An arrow 30 wide is spliced
 * into the side the direction names. The tip lies 3 in from the bounds' edge, centred for above
 * and below and 105 below the top for the sides; it is computed from the bounds' size alone, as if
 * the bounds started at (0, 0). pathWithPoint traces all four corners, while highlightWithPoint
 * traces only a band across the top, and both insert the arrow with the same helper.
 */
#include "editor/popover/QJPopoverPaths.h"

#include "editor/popover/QJPopoverGeometry.h"
#include "editor/views/QJRoundRect.h"

#include <algorithm>

namespace {

constexpr qreal outlineInset = 18;
constexpr qreal arrowHalfWidth = 15;
constexpr qreal tipMargin = 3;
constexpr qreal sideArrowDrop = 105;
constexpr qreal outlineRadius = 5;
constexpr qreal highlightHeight = 15;

// The outline's rectangle, its corner radius and the rectangle of the corner
// centres.
struct Outline
{
    explicit Outline(const QRectF &bounds)
        : rect(bounds.adjusted(outlineInset, outlineInset, -outlineInset, -outlineInset)),
          radius(std::min(std::min(rect.width(), rect.height()) / 2, outlineRadius)),
          centres(rect.adjusted(radius, radius, -radius, -radius))
    {
    }
    // Sides of the corner-centre rectangle, y-up: bottom is the smaller y.
    qreal left() const { return centres.x(); }
    qreal right() const { return centres.x() + centres.width(); }
    qreal bottom() const { return centres.y(); }
    qreal top() const { return centres.y() + centres.height(); }

    QRectF rect;
    qreal radius;
    QRectF centres;
};

void appendArrow(QJBezierPath &path, const QRectF &bounds, int direction)
{
    const QPointF tip = QJPopoverPaths::pointTipWithFrame(bounds.size(), direction);
    // Base, tip, base, in the order the outline's counter-clockwise walk reaches them; for Below,
    // tip + (15, -15) comes before tip + (-15, -15).
    path.lineTo(QJPopoverPaths::pointRightBaseWithTip(tip, direction));
    path.lineTo(tip);
    path.lineTo(QJPopoverPaths::pointLeftBaseWithTip(tip, direction));
}

} // namespace

QPointF QJPopoverPaths::pointTipWithFrame(QSizeF frame, int direction)
{
    const qreal w = frame.width();
    const qreal h = frame.height();
    switch (direction) {
    case QJPopoverGeometry::Below:
        // 3 + 15 = 18, so the base points, 15 back from the tip, land exactly on the outline's
        // edge.
        return {w / 2, h - tipMargin};
    case QJPopoverGeometry::LeftOf:
        // Side tips sit 105 below the top: a frame 600 high puts the tip at y 495.
        return {w - tipMargin, h - sideArrowDrop};
    case QJPopoverGeometry::Above:
        return {w / 2, tipMargin};
    case QJPopoverGeometry::RightOf:
        return {tipMargin, h - sideArrowDrop};
    default:
        return {0, 0};
    }
}

QPointF QJPopoverPaths::pointLeftBaseWithTip(QPointF tip, int direction)
{
    const qreal a = arrowHalfWidth;
    switch (direction) {
    case QJPopoverGeometry::Below:
        // Each base point lies 15 back toward the outline and 15 to one side of the tip, so the
        // arrow is 30 wide.
        return tip + QPointF(-a, -a);
    case QJPopoverGeometry::LeftOf:
        return tip + QPointF(-a, a);
    case QJPopoverGeometry::Above:
        return tip + QPointF(a, a);
    case QJPopoverGeometry::RightOf:
        return tip + QPointF(a, -a);
    default:
        return {0, 0};
    }
}

QPointF QJPopoverPaths::pointRightBaseWithTip(QPointF tip, int direction)
{
    const qreal a = arrowHalfWidth;
    switch (direction) {
    case QJPopoverGeometry::Below:
        return tip + QPointF(a, -a);
    case QJPopoverGeometry::LeftOf:
        return tip + QPointF(-a, -a);
    case QJPopoverGeometry::Above:
        return tip + QPointF(-a, a);
    case QJPopoverGeometry::RightOf:
        return tip + QPointF(a, a);
    default:
        return {0, 0};
    }
}

QJBezierPath QJPopoverPaths::pathWithPoint(int direction, const QRectF &bounds)
{
    const Outline o(bounds);
    QJBezierPath path;
    // Each side's arrow is inserted after the corner that starts that side,
    // going round counter-clockwise from the bottom-left corner.
    path.appendArc({o.left(), o.bottom()}, o.radius, 180, 270);
    if (direction == QJPopoverGeometry::Above)
        appendArrow(path, bounds, direction);
    path.appendArc({o.right(), o.bottom()}, o.radius, 270, 360);
    if (direction == QJPopoverGeometry::LeftOf)
        appendArrow(path, bounds, direction);
    path.appendArc({o.right(), o.top()}, o.radius, 0, 90);
    if (direction == QJPopoverGeometry::Below)
        appendArrow(path, bounds, direction);
    path.appendArc({o.left(), o.top()}, o.radius, 90, 180);
    if (direction == QJPopoverGeometry::RightOf)
        appendArrow(path, bounds, direction);
    path.close();
    return path;
}

QJBezierPath QJPopoverPaths::highlightWithPoint(int direction, const QRectF &bounds)
{
    const Outline o(bounds);
    // The band covers the top 15 of the outline rectangle.
    const qreal bandBottom = o.rect.y() + o.rect.height() - highlightHeight;
    QJBezierPath path;
    // Zero-radius arcs serve as the band's two square bottom corners.
    path.appendArc({o.rect.x(), bandBottom}, 0, 0, 0);
    path.appendArc({o.rect.x() + o.rect.width(), bandBottom}, 0, 0, 0);
    path.appendArc({o.right(), o.top()}, o.radius, 0, 90);
    // Only the Below arrow sits on the top edge, so it is the only arrow the highlight takes.
    if (direction == QJPopoverGeometry::Below)
        appendArrow(path, bounds, direction);
    path.appendArc({o.left(), o.top()}, o.radius, 90, 180);
    path.close();
    return path;
}

QJBezierPath QJPopoverPaths::pathForRect(const QRectF &rect, float radius)
{
    // The plain rounded rectangle with no arrow, built by the shared helper.
    return QJRoundRect::roundRect(rect, radius);
}
