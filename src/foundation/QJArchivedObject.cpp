#include "QJArchivedObject.h"

void QJArchivedObject::setArchivedForm(QStringList chain, QJCarriedKeys keys)
{
    m_archivedClassChain = std::move(chain);
    m_carriedKeys = std::move(keys);
}

QVariant QJArchivedObject::toVariant(std::shared_ptr<QJArchivedObject> object)
{
    return QVariant::fromValue(std::move(object));
}
