/*
 * Records a path as a list of arc, line and close segments in y-up coordinates and turns it on
 * demand into a QPainterPath in y-down widget space. appendArc, lineTo and close only append to
 * the list. toPainterPath walks the list once, flipping each point against the given view height
 * and starting a new subpath after every close.
 */
#include "editor/views/QJBezierPath.h"

#include <QPainterPath>
#include <QRectF>

void QJBezierPath::appendArc(QPointF centre, qreal radius, qreal startAngle, qreal endAngle)
{
    m_segments.append({Segment::Arc, centre, radius, startAngle, endAngle});
}

void QJBezierPath::lineTo(QPointF point)
{
    m_segments.append({Segment::Line, point, 0, 0, 0});
}

void QJBezierPath::close()
{
    m_segments.append({Segment::Close, {}, 0, 0, 0});
}

QPainterPath QJBezierPath::toPainterPath(qreal viewHeight) const
{
    // Flipping y mirrors the plane, but a y-up picture shown on a y-down
    // screen looks the same, and Qt's arc angles run counter-clockwise as the
    // eye sees them: the angles pass through unchanged.
    const auto flip = [viewHeight](QPointF p) { return QPointF(p.x(), viewHeight - p.y()); };
    QPainterPath path;
    bool empty = true;
    for (const Segment &segment : m_segments) {
        switch (segment.kind) {
        case Segment::Arc: {
            const QPointF centre = flip(segment.point);
            // An arc with zero or negative radius shrinks to its centre point, which either starts
            // the subpath or is joined by a line.
            if (segment.radius <= 0) {
                if (empty)
                    path.moveTo(centre);
                else
                    path.lineTo(centre);
            } else {
                const QRectF box(centre.x() - segment.radius, centre.y() - segment.radius, 2 * segment.radius,
                                 2 * segment.radius);
                // On a fresh subpath the pen first moves to the arc's start, so the subpath begins
                // on the arc itself; a later arc is joined to the previous point by arcTo's
                // straight line. Sweep example: start 0 and end 90 give a sweep of 90.
                if (empty)
                    path.arcMoveTo(box, segment.startAngle);
                path.arcTo(box, segment.startAngle, segment.endAngle - segment.startAngle);
            }
            empty = false;
            break;
        }
        case Segment::Line:
            if (empty)
                path.moveTo(flip(segment.point));
            else
                path.lineTo(flip(segment.point));
            empty = false;
            break;
        case Segment::Close:
            path.closeSubpath();
            // The next segment starts a new subpath with moveTo or arcMoveTo.
            empty = true;
            break;
        }
    }
    return path;
}
