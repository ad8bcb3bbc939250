/*
 * Builds a rounded rectangle as one closed path of four quarter arcs, each centred r in from its
 * corner, taken counterclockwise from the bottom-left in y-up coordinates.
 */
#include "editor/views/QJRoundRect.h"

#include <algorithm>

QJBezierPath QJRoundRect::roundRect(const QRectF &rect, float radius)
{
    // Example: a 100 by 6 rectangle with radius 10 gives r = 3, so the short ends become half
    // circles.
    const qreal r = std::min<qreal>(radius, std::min(rect.width(), rect.height()) / 2);
    const qreal left = rect.x() + r;
    const qreal right = rect.x() + rect.width() - r;
    const qreal bottom = rect.y() + r;
    const qreal top = rect.y() + rect.height() - r;
    QJBezierPath path;
    path.appendArc({left, bottom}, r, 180, 270);
    path.appendArc({right, bottom}, r, 270, 360);
    path.appendArc({right, top}, r, 0, 90);
    path.appendArc({left, top}, r, 90, 180);
    path.close();
    return path;
}
