#include "editor/views/QJWebControlView.h"

#include <QMouseEvent>
#include <QWheelEvent>

QJWebControlView::QJWebControlView(QWidget *clip) : QWidget(clip)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void QJWebControlView::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->position());
}

void QJWebControlView::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->position());
}

void QJWebControlView::wheelEvent(QWheelEvent *event)
{
    emit wheelTurned(event->angleDelta());
}
