#pragma once

#include <QBrush>
#include <QGradientStops>
#include <QRectF>

// A linear gradient of colour stops, drawn at an angle as the chrome's
// gradients are: at -90 degrees location 0 lies on the top edge and location
// 1 on the bottom edge, at 90 degrees the other way round. Made once per
// palette and kept.
class QJGradient
{
public:
    QJGradient() = default;
    explicit QJGradient(QGradientStops stops) : m_stops(std::move(stops)) {}

    // A grey of level white (0 black, 1 white) as the palettes write colours.
    static QColor white(qreal white, qreal alpha = 1);

    const QGradientStops &stops() const { return m_stops; }
    // The brush spanning a rectangle in Qt's y-down coordinates; only -90 and
    // 90 degrees occur.
    QBrush brushFor(const QRectF &rect, int angle = -90) const;

private:
    QGradientStops m_stops;
};
