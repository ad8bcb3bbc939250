#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the preview scrolls to bring a block into view: nowhere when its top
// shows with enough of it below (all of it, or half the view), else so that
// it ends a margin above the view's bottom when it fits whole, or starts a
// margin below the view's top when not, within the document. Only the
// vertical position moves.
class QJRevealScroll
{
public:
    static constexpr qreal margin = 20;

    static QPointF scrollPointShowing(const QRectF &box, QPointF scroll, QSizeF viewport, QSizeF contents);
};
