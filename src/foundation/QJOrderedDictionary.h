#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <utility>

// A property-list dictionary that keeps its keys in the order they were first
// inserted. QVariantMap sorts its keys; a writer whose readers expect a fixed
// key order (saved templates people read and compare) builds one of these
// instead, and QJPropertyList writes the keys in this order. Reading a property
// list still answers a QVariantMap.
class QJOrderedDictionary
{
public:
    using Entry = std::pair<QString, QVariant>;

    // A key already present keeps its place and takes the new value.
    void insert(const QString &key, const QVariant &value);

    const QList<Entry> &entries() const { return m_entries; }
    QStringList keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const QJOrderedDictionary &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
};

Q_DECLARE_METATYPE(QJOrderedDictionary)
