#pragma once

#include "foundation/QJNetwork.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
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
    explicit QJCloudClient(QJCloudLimits limits = QJCloudLimits::configured(),
                           std::shared_ptr<QJHostMonitor> monitor = nullptr);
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

    // The reads below read an address once for both kinds: the JSON object
    // and the text the body makes are both kept. None on any failure, with
    // *failure (when given) saying why in words a page's author reads
    // ("answered 404", "not JSON"); empty for an empty address. A failure is
    // remembered for one read's time limit, so an address that cannot be had
    // costs one read, not one per ask; dropping the address forgets it.
    //
    // The JSON object at an address: from the cache, else (while the host can
    // be reached) read, parsed and cached.
    virtual std::optional<QJsonObject> cloudDataForURL(const QString &address, QString *failure = nullptr);
    // The value at keyPath ("title", "items.0.name") of that object: none when
    // missing, empty or null; a string as is; a number in its shortest exact
    // form, a boolean "1" or "0", an array or object as compact JSON.
    virtual QVariant cloudValueForURL(const QString &address, const QString &keyPath, QString *failure = nullptr);
    // The whole text at an address (strict UTF-8, not empty): from the cache,
    // else read and cached, whether or not the host can be reached.
    virtual std::optional<QString> cloudContentForURL(const QString &address, QString *failure = nullptr);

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
    struct Failures
    {
        QString json;
        QString text;
        QDeadlineTimer until;
    };

    // The address to read, or none (logged once per address, *failure set)
    // when it is no http or https address.
    std::optional<QUrl> webAddress(const QString &address, QString *failure);
    // The kind (JSON or text) the cache holds for the address, as `cached`
    // finds it, else the one a read makes (for JSON, while the host can be
    // reached); none with *failure (when given) saying why.
    template <typename Value>
    std::optional<Value> kept(const QString &address, bool json, QString *failure,
                              const std::function<std::optional<Value>()> &cached);
    // Reads the address, keeps both kinds the body makes and remembers why the
    // others fail; answers why the read failed, or nothing.
    QString read(const QUrl &url, const QString &address);
    void rememberFailures(const QString &address, const QString &json, const QString &text);
    // Why the kind failed at the address within its time; empty when it did not.
    QString recentFailure(const QString &address, bool json) const;
    QJHostMonitor &monitor();

    const QJCloudLimits m_limits;
    const std::unique_ptr<QJCloudCache> m_cache;
    std::once_flag m_readerMade;
    // None when the network library cannot be loaded.
    std::unique_ptr<QJNetwork::Reader> m_reader;
    // Why there is no reader.
    QString m_readerProblem;
    // Guards the failures; taken alone.
    mutable std::mutex m_failuresLock;
    QHash<QString, Failures> m_failures;
    std::once_flag m_monitorMade;
    std::shared_ptr<QJHostMonitor> m_monitor;
};
