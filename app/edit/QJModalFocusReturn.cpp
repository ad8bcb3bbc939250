#include "QJModalFocusReturn.h"

#include <QApplication>
#include <QEvent>

QJModalFocusReturn::QJModalFocusReturn(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

QJModalFocusReturn::~QJModalFocusReturn()
{
    qApp->removeEventFilter(this);
}

bool QJModalFocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || window->windowModality() == Qt::NonModal)
        return false;
    if (event->type() == QEvent::Show) {
        // Shown, not yet active: the focus is still where the user left it.
        if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() != window)
            m_focusBefore.insert(window, focus);
        return false;
    }
    // Once the window is gone from the screen, so that the server does not
    // hand the focus on to it again.
    QMetaObject::invokeMethod(
        this,
        [focus = m_focusBefore.take(window)] {
            if (!focus || !focus->isVisible())
                return;
            focus->window()->activateWindow();
            focus->setFocus(Qt::ActiveWindowFocusReason);
        },
        Qt::QueuedConnection);
    return false;
}
