/*
 * Paints a popover's title strip: a 10-high band in the palette's bottom colour and a white rule
 * on the bottom row, then the palette's gradient clipped to a rectangle with corners of radius 3.
 */
#include "editor/views/QJPopoverTopBackgroundView.h"

#include "editor/views/QJRoundRect.h"

#include <QPainter>
#include <QPainterPath>

const QJBackgroundPalette &QJPopoverTopBackgroundView::palette()
{
    // Its own static with the same three values as the body's palette, so title and body get the
    // same colours.
    static const QJBackgroundPalette palette(0.8, 0.7, 0.6);
    return palette;
}

void QJPopoverTopBackgroundView::paintEvent(QPaintEvent *)
{
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    // The band under the rounded clip squares off the bottom corners.
    painter.fillRect(QRectF(0, h - 10, w, 10), palette().bottomGradiantColor);
    painter.fillRect(QRectF(0, h - 1, w, 1), QJGradient::white(0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(QJRoundRect::roundRect(QRectF(0, 1, w, h - 2), 3).toPainterPath(h));
    painter.fillRect(rect(), palette().bgGradient.brushFor(rect()));
}
