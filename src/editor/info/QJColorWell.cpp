/*
 * Paints the held colour flat over the style's button.
 */
#include "editor/info/QJColorWell.h"

#include <QPainter>

QJColorWell::QJColorWell(QWidget *parent) : QPushButton(parent) {}

void QJColorWell::setColor(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void QJColorWell::paintEvent(QPaintEvent *event)
{
    // The frame, its pressed and focused looks, as the style draws any button.
    QPushButton::paintEvent(event);
    if (!m_colour.isValid())
        return;
    QPainter painter(this);
    // A 40×24 button gives a 32×16 swatch at (4, 4); the outline is drawn one pixel short, so a
    // one-pixel pen stays inside the swatch.
    const QRect swatch = rect().adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset);
    painter.fillRect(swatch, m_colour);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
