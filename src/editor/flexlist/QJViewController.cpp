/*
 * Base controller: builds its view from a registered form when nibName names one, or else from
 * createViewWithFrame, and owns that view through a guarded pointer, deleting it on replacement
 * and on destruction.
 */
#include "editor/flexlist/QJViewController.h"

#include "editor/flexlist/QJNibs.h"
#include "editor/flexlist/QJView.h"

QJViewController::~QJViewController()
{
    // The back link is cleared before the delete, so the view never points at a dead controller.
    if (auto *own = qobject_cast<QJView *>(m_view.data()))
        own->setViewController(nullptr);
    delete m_view.data();
}

bool QJViewController::initWithRepresentedObject(QJObjectRef object, const QRect &frame)
{
    m_representedObject = std::move(object);
    const QString nib = nibName();
    if (!nib.isEmpty())
        return QJNibs::load(nib, *this);
    setView(createViewWithFrame(frame));
    return true;
}

void QJViewController::setView(QWidget *view)
{
    // Setting the same view again must not delete it.
    if (view == m_view)
        return;
    QWidget *old = m_view;
    m_view = view;
    delete old;
    if (auto *own = qobject_cast<QJView *>(view))
        own->setViewController(this);
}

QWidget *QJViewController::createViewWithFrame(const QRect &frame)
{
    return new QJView(frame);
}

void QJViewController::deselect()
{
    if (auto *own = qobject_cast<QJView *>(m_view.data()))
        own->deselect();
}

void QJViewController::bind(QMetaObject::Connection connection)
{
    if (auto *own = qobject_cast<QJView *>(m_view.data()))
        own->bind(std::move(connection));
}
