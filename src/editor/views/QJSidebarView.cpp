/*
 * Paints the side panel: the palette's background gradient over the whole widget, then the side
 * gradient in a one-pixel column down the left edge. Both appearances are built once, on first
 * use, and shared.
 */
#include "editor/views/QJSidebarView.h"

#include <QPainter>

QJSidebarView::QJSidebarView(QWidget *parent) : QWidget(parent)
{
    // The paint event fills every pixel, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QJBackgroundPalette &QJSidebarView::palette()
{
    static const QJBackgroundPalette palette(70 / 255.0, 54 / 255.0, 30 / 255.0);
    return palette;
}

const QJGradient &QJSidebarView::sideGradient()
{
    static const QJGradient gradient({{0, QJGradient::white(50 / 255.0)}, {1, QJGradient::white(0)}});
    return gradient;
}

void QJSidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().bgGradient.brushFor(rect()));
    const QRectF edge(0, 0, 1, height());
    painter.fillRect(edge, sideGradient().brushFor(edge));
}
