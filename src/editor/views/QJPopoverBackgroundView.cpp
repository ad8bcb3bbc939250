/*
 * Paints a popover body: a band in the palette's top colour with two white rules of different
 * strengths over it, then the palette's gradient clipped to a rectangle with corners of radius 3.
 */
#include "editor/views/QJPopoverBackgroundView.h"

#include "editor/views/QJRoundRect.h"

#include <QPainter>
#include <QPainterPath>

const QJBackgroundPalette &QJPopoverBackgroundView::palette()
{
    static const QJBackgroundPalette palette(0.8, 0.7, 0.6);
    return palette;
}

void QJPopoverBackgroundView::paintEvent(QPaintEvent *)
{
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    // y-up (0, h - 5, w, 10) and the two rules along the top edge.
    painter.fillRect(QRectF(0, -5, w, 10), palette().topGradiantColor);
    painter.fillRect(QRectF(0, 0, w, 1), QJGradient::white(0.5));
    painter.fillRect(QRectF(0, 1, w, 1), QJGradient::white(0.99));
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient is painted last and only inside the rounded rectangle, which stops 2 short of
    // the widget's height.
    painter.setClipPath(QJRoundRect::roundRect(QRectF(0, 0, w, h - 2), 3).toPainterPath(h));
    painter.fillRect(rect(), palette().bgGradient.brushFor(rect()));
}
