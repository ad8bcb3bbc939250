/*
 * Converts between Qt's y-down screen coordinates and y-up ones by reflecting y in the primary
 * screen's height, which is read again on each call.
 */
#include "editor/views/QJScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

qreal primaryHeight()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

} // namespace

QRectF QJScreenCoordinates::toYUp(const QRectF &qtRect)
{
    // A rectangle's y-up origin is its bottom edge: with a 1080-high primary screen, y 100 and
    // height 200 give 780, and converting 780 back gives 100.
    return QRectF(qtRect.x(), primaryHeight() - qtRect.y() - qtRect.height(), qtRect.width(), qtRect.height());
}

QPointF QJScreenCoordinates::toYUp(QPointF qtPoint)
{
    return QPointF(qtPoint.x(), primaryHeight() - qtPoint.y());
}

std::optional<QRectF> QJScreenCoordinates::visibleFrame(const QScreen *screen)
{
    if (!screen)
        return std::nullopt;
    return toYUp(QRectF(screen->availableGeometry()));
}

const QScreen *QJScreenCoordinates::screenOf(const QWidget *widget)
{
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}

QRectF QJScreenCoordinates::screenRectForView(const QWidget *view)
{
    if (!view)
        return QRectF();
    // The origin is mapped to global Qt coordinates before the flip, so the result is measured
    // from the primary screen whatever screen holds the view.
    return toYUp(QRectF(view->mapToGlobal(QPoint(0, 0)), QSizeF(view->size())));
}
