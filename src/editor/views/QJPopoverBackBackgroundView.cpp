/*
 * Fills the whole widget with the gradient of a palette built once, on first use, and shared by
 * every instance.
 */
#include "editor/views/QJPopoverBackBackgroundView.h"

#include <QPainter>

const QJBackgroundPalette &QJPopoverBackBackgroundView::palette()
{
    static const QJBackgroundPalette palette(0.7, 0.6, 0.5);
    return palette;
}

void QJPopoverBackBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().bgGradient.brushFor(rect()));
}
