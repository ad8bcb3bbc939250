#include "editor/views/QJMainWrapperView.h"

#include "page/QJCairnsKitPlugin.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

QJMainWrapperView::QJMainWrapperView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QJMainWrapperView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f));
}

void QJMainWrapperView::resizeEvent(QResizeEvent *event)
{
    // The new size is taken first, so the popovers are placed against it.
    QWidget::resizeEvent(event);
    if (const auto plugin = m_plugin.lock())
        plugin->checkPopoverFrames();
}
