/*
 * Paints the panel's header: a three-stop vertical gradient with one-pixel outline and edge lines,
 * and the title centred with a drop shadow, in the blue palette while editing and grey otherwise.
 * An empty title falls back to a word for the mode.
 */
#include "editor/info/QJInfoHeaderView.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

QJInfoHeaderView::QJInfoHeaderView(QWidget *parent) : QWidget(parent)
{
    // The gradient fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QJInfoHeaderView::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void QJInfoHeaderView::setEditing(bool editing)
{
    m_editing = editing;
    update();
}

QString QJInfoHeaderView::shownTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    return m_editing ? QStringLiteral("Editing") : QStringLiteral("Page");
}

const QJInfoHeaderView::Palette &QJInfoHeaderView::palette(bool editing)
{
    static const Palette blue{{QColor(92, 194, 255), QColor(52, 149, 233), QColor(25, 134, 227)},
                              QColor(10, 90, 155), QColor(10, 90, 155), QColor(168, 210, 240),
                              QColor(24, 124, 211)};
    static const Palette grey{{QColor(70, 70, 70), QColor(54, 54, 54), QColor(30, 30, 30)},
                              QColor(48, 48, 48), QColor(0, 0, 0), QColor(90, 90, 90), QColor(45, 45, 45)};
    return editing ? blue : grey;
}

void QJInfoHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Palette &colours = palette(m_editing);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0.0, colours.stops[0]);
    gradient.setColorAt(0.5, colours.stops[1]);
    gradient.setColorAt(1.0, colours.stops[2]);
    painter.fillRect(rect(), gradient);
    const auto line = [&](int y, const QColor &colour) { painter.fillRect(QRect(0, y, w, 1), colour); };
    line(h - 1, colours.bottomOutline);
    line(0, colours.topOutline);
    // The edges go on after the outlines, so on a view two pixels high they cover them.
    line(h - 2, colours.bottomEdge);
    line(1, colours.topEdge);

    static const QFont font = [] {
        QFont titleFont;
        titleFont.setPointSizeF(16.5);
        return titleFont;
    }();
    painter.setFont(font);
    // The title box is inset 8 pixels on each side and takes the middle half of the height: at 40
    // pixels high it runs from 10 to 30.
    const QRectF box(8, h / 4.0, w - 16, h / 2.0);
    // A one-point shadow below, half-transparent black (a blur of one point
    // is within a pixel of the text's own edge).
    painter.setPen(QColor(0, 0, 0, 128));
    // The shadow is drawn first, one pixel lower, so the white title covers all of it but its
    // lower edge.
    painter.drawText(box.translated(0, 1), Qt::AlignCenter, shownTitle());
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, shownTitle());
}
