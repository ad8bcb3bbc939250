/*
 * Keeps entries in first-insertion order in a plain list: insert finds an existing key by a linear
 * scan, so keys stay unique and each insert costs one pass.
 */
#include "QJOrderedDictionary.h"

#include <algorithm>

void QJOrderedDictionary::insert(const QString &key, const QVariant &value)
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.first == key; });
    if (found != m_entries.end())
        found->second = value;
    else
        m_entries.append({key, value});
}

QStringList QJOrderedDictionary::keys() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names.append(entry.first);
    return names;
}
