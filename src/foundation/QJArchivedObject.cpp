/*
 * Keeps the chain and unread keys of an object read in place of another class, allocating them
 * only when set; until then both getters answer shared empty statics.
 */
#include "QJArchivedObject.h"

const QStringList &QJArchivedObject::archivedClassChain() const
{
    static const QStringList none;
    return m_archivedForm ? m_archivedForm->chain : none;
}

const QJCarriedKeys &QJArchivedObject::carriedKeys() const
{
    static const QJCarriedKeys none;
    return m_archivedForm ? m_archivedForm->keys : none;
}

void QJArchivedObject::setArchivedForm(QStringList chain, QJCarriedKeys keys)
{
    m_archivedForm = std::make_unique<ArchivedForm>(ArchivedForm{std::move(chain), std::move(keys)});
}

QVariant QJArchivedObject::toVariant(std::shared_ptr<QJArchivedObject> object)
{
    return QVariant::fromValue(std::move(object));
}
