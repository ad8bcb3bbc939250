/*
 * Base item view: placed at its frame, never taking focus, and holding tracked connections that
 * unbindView drops for a view and, recursively, for each of its children, as removeFromSuperview
 * does after detaching it.
 */
#include "editor/flexlist/QJView.h"

QJView::QJView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
}

QJView::~QJView()
{
    unbind();
}

void QJView::unbind()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_bindings))
        QObject::disconnect(connection);
    m_bindings.clear();
}

void QJView::unbindView(QWidget *view)
{
    if (!view)
        return;
    if (auto *own = qobject_cast<QJView *>(view))
        own->unbind();
    // A copy: unbinding may change the children.
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        unbindView(child);
}

void QJView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
    unbindView(this);
}
