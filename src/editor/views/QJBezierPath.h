#pragma once

#include <QList>
#include <QPointF>

class QPainterPath;

// A path built the way the chrome's outlines are described: arcs around
// centres, straight lines and a close, in y-up view coordinates (origin at the
// bottom left, angles in degrees counter-clockwise from the x axis). Kept as a
// list of segments so the geometry can be checked without drawing; a widget
// turns it into a QPainterPath once, flipping y for its height.
class QJBezierPath
{
public:
    struct Segment
    {
        enum Kind { Arc, Line, Close };
        Kind kind = Line;
        QPointF point; // the arc's centre, or the line's end
        qreal radius = 0;
        qreal startAngle = 0;
        qreal endAngle = 0;

        bool operator==(const Segment &) const = default;
    };

    // An arc joined to what came before by a straight line, as a path arc is;
    // radius 0 makes it a single point.
    void appendArc(QPointF centre, qreal radius, qreal startAngle, qreal endAngle);
    void lineTo(QPointF point);
    void close();

    const QList<Segment> &segments() const { return m_segments; }
    // The path in Qt's y-down coordinates of a view of the given height.
    QPainterPath toPainterPath(qreal viewHeight) const;

private:
    QList<Segment> m_segments;
};
