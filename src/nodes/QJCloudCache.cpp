/*
 * Files each address under its normalised key in one mutex-guarded hash. Every public call
 * normalises the address first, outside the lock, and then holds the lock for one map operation.
 */
#include "nodes/QJCloudCache.h"

#include <QUrl>

QString QJCloudCache::key(const QString &address)
{
    // An empty address has no key, just like an invalid one.
    if (address.isEmpty())
        return QString();
    // Tolerant, so that a space typed in an address is encoded the same way
    // every time it is used; an address that stays invalid has no key.
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

std::optional<QJsonObject> QJCloudCache::json(const QString &address) const
{
    // A null key finds nothing, because the store methods never file under one.
    const QString k = key(address);
    std::lock_guard guard(m_lock);
    const auto found = m_entries.constFind(k);
    return found == m_entries.cend() ? std::nullopt : found->json;
}

std::optional<QString> QJCloudCache::text(const QString &address) const
{
    const QString k = key(address);
    std::lock_guard guard(m_lock);
    const auto found = m_entries.constFind(k);
    return found == m_entries.cend() ? std::nullopt : found->text;
}

void QJCloudCache::storeJson(const QString &address, const QJsonObject &object)
{
    const QString k = key(address);
    if (k.isNull())
        return;
    std::lock_guard guard(m_lock);
    // Sets only the JSON side; any text already kept for the address stays.
    m_entries[k].json = object;
}

void QJCloudCache::storeText(const QString &address, const QString &text)
{
    const QString k = key(address);
    if (k.isNull())
        return;
    std::lock_guard guard(m_lock);
    m_entries[k].text = text;
}

QVariant QJCloudCache::entryValue(const Entry &entry)
{
    // JSON wins when both kinds are kept.
    if (entry.json)
        return QVariant::fromValue(*entry.json);
    if (entry.text)
        return QVariant(*entry.text);
    return QVariant();
}

QVariant QJCloudCache::value(const QString &address) const
{
    const QString k = key(address);
    std::lock_guard guard(m_lock);
    const auto found = m_entries.constFind(k);
    return found == m_entries.cend() ? QVariant() : entryValue(*found);
}

void QJCloudCache::storeValue(const QVariant &value, const QString &address)
{
    // A map is converted to a JSON object; any other type, an invalid QVariant included, removes
    // the entry.
    if (value.metaType() == QMetaType::fromType<QJsonObject>())
        storeJson(address, value.toJsonObject());
    else if (value.typeId() == QMetaType::QVariantMap)
        storeJson(address, QJsonObject::fromVariantMap(value.toMap()));
    else if (value.typeId() == QMetaType::QString)
        storeText(address, value.toString());
    else
        remove(address);
}

void QJCloudCache::remove(const QString &address)
{
    const QString k = key(address);
    std::lock_guard guard(m_lock);
    m_entries.remove(k);
}

void QJCloudCache::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

QVariantMap QJCloudCache::entries() const
{
    std::lock_guard guard(m_lock);
    // Copied under the lock, so callers get a snapshot they can read without holding it.
    QVariantMap copy;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        copy.insert(it.key(), entryValue(it.value()));
    return copy;
}
