#include "editor/views/QJRevealScroll.h"

#include <algorithm>

QPointF QJRevealScroll::scrollPointShowing(const QRectF &box, QPointF scroll, QSizeF viewport, QSizeF contents)
{
    const qreal top = scroll.y();
    const qreal bottom = top + viewport.height();
    // Its top in view, and of it as much as half the view holds.
    if (box.top() >= top && box.top() <= bottom - std::min(box.height(), viewport.height() / 2))
        return scroll;
    qreal y;
    if (box.top() < top || box.height() + 2 * margin > viewport.height())
        y = box.top() - margin;
    else
        y = box.bottom() + margin - viewport.height();
    const qreal last = std::max<qreal>(0, contents.height() - viewport.height());
    return QPointF(scroll.x(), std::clamp<qreal>(y, 0, last));
}
