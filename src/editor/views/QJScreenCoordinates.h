#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

class QScreen;
class QWidget;

// Screen rectangles as the popovers and the editor reckon them: y-up, measured
// from the primary screen's bottom edge. Qt's screen coordinates are y-down
// from the primary screen's top edge; these convert once, at the boundary.
// Without any screen the primary height is 0.
class QJScreenCoordinates
{
public:
    // The conversion is its own inverse.
    static QRectF toYUp(const QRectF &qtRect);
    static QRectF fromYUp(const QRectF &rect) { return toYUp(rect); }
    static QPointF toYUp(QPointF qtPoint);

    // The screen's frame without panels and docks; none for no screen.
    static std::optional<QRectF> visibleFrame(const QScreen *screen);
    // The widget's screen, else the primary screen; none without any screen.
    static const QScreen *screenOf(const QWidget *widget);
    // A view's bounds on screen; the zero rectangle for no view.
    static QRectF screenRectForView(const QWidget *view);
};
