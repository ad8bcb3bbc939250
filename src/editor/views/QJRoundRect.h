#pragma once

#include "editor/views/QJBezierPath.h"

#include <QRectF>

// The rounded rectangle shared by the popover chrome, the background views,
// the view-mode switch and the text editor's frame. Rectangles are y-up:
// x, y is the bottom-left corner.
class QJRoundRect
{
public:
    // The radius is taken in single precision and limited to half the
    // smaller side, so a thin rectangle still touches all four edges.
    static QJBezierPath roundRect(const QRectF &rect, float radius);
};
