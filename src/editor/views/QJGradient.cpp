/*
 * Makes palette greys and vertical gradient brushes from the stored stops.
 */
#include "editor/views/QJGradient.h"

#include <QLinearGradient>

QColor QJGradient::white(qreal white, qreal alpha)
{
    return QColor::fromRgbF(white, white, white, alpha);
}

QBrush QJGradient::brushFor(const QRectF &rect, int angle) const
{
    // Any negative angle starts at the top and any other angle at the bottom; x stays 0, so only y
    // varies.
    const bool fromTop = angle < 0;
    QLinearGradient gradient(QPointF(0, fromTop ? rect.top() : rect.bottom()),
                             QPointF(0, fromTop ? rect.bottom() : rect.top()));
    gradient.setStops(m_stops);
    return QBrush(gradient);
}
