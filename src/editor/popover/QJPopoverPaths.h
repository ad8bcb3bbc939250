#pragma once

#include "editor/views/QJBezierPath.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The outlines of the popover chrome, in the chrome view's y-up bounds. The
// direction is where the arrow points from (see QJPopoverGeometry); any other
// value draws no arrow.
class QJPopoverPaths
{
public:
    // The arrow's tip; only the frame's size counts.
    static QPointF pointTipWithFrame(QSizeF frame, int direction);
    static QPointF pointLeftBaseWithTip(QPointF tip, int direction);
    static QPointF pointRightBaseWithTip(QPointF tip, int direction);
    // The chrome's rounded outline, 18 inside the bounds, with its arrow.
    static QJBezierPath pathWithPoint(int direction, const QRectF &bounds);
    // The top 15 of that outline, the arrow included when it points up.
    static QJBezierPath highlightWithPoint(int direction, const QRectF &bounds);
    static QJBezierPath pathForRect(const QRectF &rect, float radius);
};
