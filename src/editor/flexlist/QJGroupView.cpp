/*
 * Draws one group's 24-high header band and turns clicks on it into open and close requests to the
 * group's controller. The checkable disclosure button holds the open state. Its toggled signal
 * only redraws the arrow, so setDisclosed changes the triangle without telling anyone. Its clicked
 * signal, sent by a real click or by click() from a release in the band, calls toggleDisclose,
 * which reports the new state to the controller.
 */
#include "editor/flexlist/QJGroupView.h"

#include "editor/flexlist/QJGroupViewController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

QJGroupView::QJGroupView(const QRect &frame, QWidget *parent)
    : QJView(frame, parent), m_disclosureButton(new QToolButton(this))
{
    // The paint event fills every dirty pixel, so Qt skips erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_disclosureButton->setGeometry(4, 6, 13, 13);
    m_disclosureButton->setCheckable(true);
    m_disclosureButton->setAutoRaise(true);
    m_disclosureButton->setArrowType(Qt::RightArrow);
    m_disclosureButton->setFocusPolicy(Qt::NoFocus);
    connect(m_disclosureButton, &QToolButton::toggled, this,
            [this](bool open) { m_disclosureButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow); });
    // clicked comes after the check state has changed, so disclosed() already gives the new state.
    connect(m_disclosureButton, &QToolButton::clicked, this, &QJGroupView::toggleDisclose);
}

bool QJGroupView::disclosed() const
{
    return m_disclosureButton->isChecked();
}

void QJGroupView::setDisclosed(bool open)
{
    m_disclosureButton->setChecked(open);
}

void QJGroupView::toggleDisclose()
{
    // A view whose controller is not a group controller reports nothing.
    if (auto *controller = dynamic_cast<QJGroupViewController *>(viewController()))
        controller->groupViewDidDisclose(this, disclosed());
}

void QJGroupView::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // Painted, not a label: a screen reader reads it here.
    setAccessibleName(title);
    update();
}

const QColor &QJGroupView::bottomDefaultOutlineColor()
{
    static const QColor colour = QColor::fromRgbF(20 / 255.f, 20 / 255.f, 20 / 255.f);
    return colour;
}

const QColor &QJGroupView::topDefaultOutlineColor()
{
    static const QColor colour = QColor::fromRgbF(28 / 255.f, 28 / 255.f, 28 / 255.f);
    return colour;
}

const QFont &QJGroupView::titleFont()
{
    static const QFont font = [] {
        QFont system = QApplication::font();
        system.setPixelSize(12);
        return system;
    }();
    return font;
}

void QJGroupView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The whole dirty area is filled first, so the pack's area below the band is painted light
    // grey.
    painter.fillRect(dirty, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    const QRect band(0, 0, width(), headerHeight);
    if (!dirty.intersects(band))
        return;
    painter.fillRect(band, QColor::fromRgbF(74 / 255.f, 74 / 255.f, 74 / 255.f));
    // The bottom line sits on the band's last row (y 23) and the top line on its first.
    painter.fillRect(QRect(0, 23, width(), 1), bottomDefaultOutlineColor());
    painter.fillRect(QRect(0, 0, width(), 1), topDefaultOutlineColor());
    if (!m_title.isEmpty()) {
        // The title starts right of the triangle and stops 8 from the right edge; a longer title
        // is elided with an ellipsis.
        const QRect titleRect(20, 4, width() - 28, 18);
        painter.setFont(titleFont());
        painter.setPen(Qt::white);
        const QString shown = QFontMetrics(titleFont()).elidedText(m_title, Qt::ElideRight, titleRect.width());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void QJGroupView::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the release comes here.
    event->accept();
}

void QJGroupView::mouseReleaseEvent(QMouseEvent *event)
{
    // click() toggles the button and emits clicked, exactly as a press on the triangle would.
    if (event->position().y() < headerHeight)
        m_disclosureButton->click();
}
