/*
 * Keeps an unknown class's stored keys exactly as read: initWithCoder takes the coder's carried
 * keys whole, and encodeWithCoder hands them back unchanged.
 */
#include "QJOpaqueArchivedObject.h"

#include "QJKeyedArchiver.h"
#include "QJKeyedUnarchiver.h"

QJOpaqueArchivedObject::QJOpaqueArchivedObject(QStringList chain)
    : m_chain(std::move(chain))
{
}

void QJOpaqueArchivedObject::encodeWithCoder(QJKeyedArchiver &coder) const
{
    coder.encodeCarriedKeys(m_keys);
}

bool QJOpaqueArchivedObject::initWithCoder(QJKeyedUnarchiver &coder)
{
    m_keys = coder.carriedKeys();
    return true;
}

QVariant QJOpaqueArchivedObject::value(const QString &key) const
{
    // Scans in stored order, so under a repeated name the first entry wins.
    for (const auto &[name, value] : m_keys) {
        if (name == key)
            return value;
    }
    return {};
}
