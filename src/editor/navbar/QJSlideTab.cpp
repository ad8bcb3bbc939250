/*
 * Implements the draggable knob. A press records the scene position and the y-up origin; each move
 * shifts the knob sideways by the drag distance, clamped to 0..80. A release hands the knob's x to
 * the parent switch, which picks the mode and animates the knob onto its zone. Origins are y-up
 * against the parent's height and converted to Qt's position on every get and set. Painting shows
 * a rounded edge, a face gradient that turns over while pressed, and the icon of the zone the knob
 * is over.
 */
#include "editor/navbar/QJSlideTab.h"

#include "editor/navbar/QJSlide.h"
#include "editor/navbar/QJSlideRules.h"
#include "editor/views/QJGradient.h"
#include "editor/views/QJRoundRect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QJSlideTab::QJSlideTab(QWidget *parent) : QWidget(parent)
{
    resize(int(QJSlideRules::knobWidth), int(QJSlideRules::knobHeight));
}

void QJSlideTab::setDown(bool down)
{
    // Skipping an unchanged state avoids a needless repaint.
    if (down == m_down)
        return;
    m_down = down;
    update();
}

QPointF QJSlideTab::origin() const
{
    // Without a parent, the knob's own height is used, which gives a y of 0.
    const qreal parentHeight = parentWidget() ? parentWidget()->height() : height();
    return QPointF(x(), parentHeight - y() - height());
}

void QJSlideTab::setOrigin(QPointF origin)
{
    const qreal parentHeight = parentWidget() ? parentWidget()->height() : height();
    QWidget::move(qRound(origin.x()), qRound(parentHeight - origin.y() - height()));
}

void QJSlideTab::mousePressEvent(QMouseEvent *event)
{
    // Scene positions are used because the knob moves under the cursor during the drag, so
    // positions taken in its own coordinates would shift along with it.
    m_downPoint = event->scenePosition();
    m_downOrigin = origin();
    setDown(true);
}

void QJSlideTab::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_down)
        return;
    // e.g. pressed at origin x 40 and dragged 30 to the right gives 70; dragged 60 to the right,
    // it is held at 80.
    const qreal x = QJSlideRules::clampKnobX(event->scenePosition().x() - m_downPoint.x() + m_downOrigin.x());
    setOrigin(QPointF(x, m_downOrigin.y()));
}

void QJSlideTab::mouseReleaseEvent(QMouseEvent *)
{
    setDown(false);
    // Only a switch parent is told. It then chooses the mode and animates the knob from here onto
    // that zone.
    if (auto *slide = qobject_cast<QJSlide *>(parentWidget()))
        slide->setIndex(QJSlideRules::modeForKnobRelease(origin().x()));
}

void QJSlideTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const qreal h = height();
    const QPainterPath edge = QJRoundRect::roundRect(bounds, 3).toPainterPath(h);
    painter.fillPath(edge, edgeGrad().brushFor(edge.boundingRect()));
    // The shading turns over while pressed.
    const QPainterPath face = QJRoundRect::roundRect(bounds.adjusted(1, 1, -1, -1), 2).toPainterPath(h);
    painter.fillPath(face, bgGrad().brushFor(face.boundingRect(), m_down ? 90 : -90));

    // The icon of the mode a release here would choose, at (9, 1) y-up.
    const QImage *icons[] = {&QJSlide::imageLeft(), &QJSlide::imageMiddle(), &QJSlide::imageRight()};
    // The icon follows the knob's current x, so it changes during a drag, before any release.
    painter.drawImage(QRectF(9, h - 1 - 22, 22, 22), *icons[QJSlideRules::iconForKnobX(origin().x())]);
}

const QJGradient &QJSlideTab::edgeGrad()
{
    // The same edge as the track's.
    return QJSlide::edgeGrad();
}

const QJGradient &QJSlideTab::bgGrad()
{
    static const QJGradient gradient({{0, QJGradient::white(100 / 255.0)},
                                      {0.5, QJGradient::white(75 / 255.0)},
                                      {1, QJGradient::white(50 / 255.0)}});
    return gradient;
}
