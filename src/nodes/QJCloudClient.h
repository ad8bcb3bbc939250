#pragma once

#include "foundation/QJNetwork.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

class QJCloudCache;
class QJHostMonitor;

// The cloud content service as the elements and templates reach it: reads an
// item's JSON or a text from an address over http or https, keeps what it read
// in one cache by address, and gates JSON reads on whether the service's host
// can be reached. Every operation may be called from any thread; a miss blocks
// its caller for at most the reader's limits. Tests install a fake or a fresh
// client.
class QJCloudClient
{
public:
    // The service host comes from the user setting "cairnsCloudHost" (a name
    // with an optional ":port"); the monitor is made on first use.
    explicit QJCloudClient(QJCloudLimits limits = {}, std::shared_ptr<QJHostMonitor> monitor = nullptr);
    virtual ~QJCloudClient();

    // Whether the service's host can be reached now; never blocks.
    virtual bool cloudReachable();

    // The cache. Keys are addresses, matched in their normalised form.
    // A copy of every entry: the JSON object, else the text, by key.
    virtual QVariantMap cloudCache() const;
    virtual QVariant fetchCloudCachedValueForKey(const QString &key) const;
    // Files a JSON object (or a map) or a text by its type; none removes.
    virtual void storeCloudCachedValue(const QVariant &value, const QString &key);
    // Drops the entry of the address, both kinds, so the next ask fetches it.
    virtual void clearCloudCachedValueForKey(const QString &key);
    virtual void flushCloudCache();

    // The JSON object at an address: from the cache, else (while the host can
    // be reached) read, parsed and cached. None on any failure, uncached.
    virtual std::optional<QJsonObject> cloudDataForURL(const QString &address);
    // The value at keyPath ("title", "items.0.name") of that object: none when
    // missing, empty or null; a string as is; a number in its shortest exact
    // form, a boolean "1" or "0", an array or object as compact JSON.
    virtual QVariant cloudValueForURL(const QString &address, const QString &keyPath);
    // The whole text at an address (strict UTF-8, not empty): from the cache,
    // else read and cached, whether or not the host can be reached.
    virtual std::optional<QString> cloudContentForURL(const QString &address);

    // The picture shown where a cloud item can be dropped: the framework
    // resource "down_arrow.png" (its bare name while the resource is missing).
    virtual QUrl dropImageURL() const;
    // The user's page of the service, from the user setting
    // "cairnsCloudUserPage"; none while it is not set.
    virtual QUrl userPageURL() const;

    // The value at a key path of an object, by the rules of cloudValueForURL.
    static QVariant valueAtKeyPath(const QJsonObject &object, const QString &keyPath);

    static std::shared_ptr<QJCloudClient> shared();
    // Installs the client; nullptr restores the default.
    static void setShared(std::shared_ptr<QJCloudClient> client);

private:
    // The address to read, or none (logged once per address) when it is no
    // http or https address.
    std::optional<QUrl> webAddress(const QString &address);
    std::optional<QByteArray> read(const QUrl &url);
    QJHostMonitor &monitor();

    const QJCloudLimits m_limits;
    const std::unique_ptr<QJCloudCache> m_cache;
    std::once_flag m_readerMade;
    // None when the network library cannot be loaded.
    std::unique_ptr<QJNetwork::Reader> m_reader;
    std::once_flag m_monitorMade;
    std::shared_ptr<QJHostMonitor> m_monitor;
};
