#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <mutex>
#include <optional>

// What the cloud client fetched, by address. An address may hold a parsed JSON
// object and a text side by side: a lookup of one kind never answers the
// other. Keys are always made by key(), so an address typed differently (an
// upper-case host, a space) finds the same entry. Any thread.
class QJCloudCache
{
public:
    // The cache key of an address: the address parsed, in its fully encoded
    // form; null when it is no valid address.
    static QString key(const QString &address);

    std::optional<QJsonObject> json(const QString &address) const;
    std::optional<QString> text(const QString &address) const;
    void storeJson(const QString &address, const QJsonObject &object);
    void storeText(const QString &address, const QString &text);

    // The JSON entry as a QJsonObject, else the text; none without either.
    QVariant value(const QString &address) const;
    // Files a QJsonObject or a map as JSON and a string as text; none (or any
    // other value) drops both kinds.
    void storeValue(const QVariant &value, const QString &address);
    // Drops both kinds.
    void remove(const QString &address);
    void clear();
    // A copy of every entry by key, as value() answers it.
    QVariantMap entries() const;

private:
    struct Entry
    {
        std::optional<QJsonObject> json;
        std::optional<QString> text;
    };
    static QVariant entryValue(const Entry &entry);

    // Guards the map; taken alone, never while reading, parsing or posting.
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_entries;
};
