/*
 * Fetches cloud content by address and keeps it. One network read fills the cache with both a JSON
 * object and a UTF-8 text when the body makes them. A failure for either kind is remembered per
 * address until a deadline of the total timeout. Lookups go through kept(), which tries the cache,
 * a recent failure, host reachability (JSON only), the address check and a read, then the cache
 * again. The reader and the host monitor are each made once, on first use, and the cache and
 * failure locks are never held together.
 */
#include "nodes/QJCloudClient.h"

#include "foundation/QJLog.h"
#include "foundation/QJReplaceableShared.h"
#include "foundation/QJUserDefaults.h"
#include "nodes/QJCloudCache.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJTcpHostMonitor.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringDecoder>

#include <chrono>
#include <cmath>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    // Seconds on a monotonic clock, handed to the host monitor as its time source.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QString numberText(double value)
{
    // Integers below 2^53 are exact as integers; anything else in the
    // shortest form that reads back as the same double.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    // Example: 3.0 gives "3" through the integer branch; 0.1 gives "0.1" and 1e20 gives "1e+20"
    // here.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QJCloudClient::QJCloudClient(QJCloudLimits limits, std::shared_ptr<QJHostMonitor> monitor)
    : m_limits(limits)
    , m_cache(std::make_unique<QJCloudCache>())
    , m_monitor(std::move(monitor))
{
}

QJCloudClient::~QJCloudClient() = default;

QJHostMonitor &QJCloudClient::monitor()
{
    std::call_once(m_monitorMade, [this] {
        // A monitor given to the constructor is kept. Only without one is a TCP monitor built from
        // the cairnsCloudHost default, and a non-string default gives a null host.
        if (m_monitor)
            return;
        const QVariant host = QJUserDefaults::standard().objectForKey(QStringLiteral("cairnsCloudHost"));
        m_monitor = std::make_shared<QJTcpHostMonitor>(host.typeId() == QMetaType::QString ? host.toString()
                                                                                          : QString(),
                                                       steadySeconds);
    });
    return *m_monitor;
}

bool QJCloudClient::cloudReachable()
{
    return monitor().reachable();
}

QVariantMap QJCloudClient::cloudCache() const
{
    return m_cache->entries();
}

QVariant QJCloudClient::fetchCloudCachedValueForKey(const QString &key) const
{
    return m_cache->value(key);
}

void QJCloudClient::storeCloudCachedValue(const QVariant &value, const QString &key)
{
    m_cache->storeValue(value, key);
}

void QJCloudClient::clearCloudCachedValueForKey(const QString &key)
{
    m_cache->remove(key);
    // The remembered failure goes too, so the next lookup reads the address again instead of
    // answering the old failure.
    std::lock_guard guard(m_failuresLock);
    m_failures.remove(QJCloudCache::key(key));
}

void QJCloudClient::flushCloudCache()
{
    m_cache->clear();
    std::lock_guard guard(m_failuresLock);
    m_failures.clear();
}

std::optional<QUrl> QJCloudClient::webAddress(const QString &address, QString *failure)
{
    const QString key = QJCloudCache::key(address);
    const QUrl url(key, QUrl::StrictMode);
    // Checked on the normalised key, so the URL that is read is the same one the cache files
    // under.
    if (!key.isNull() && QJNetwork::isWebAddress(url))
        return url;
    const QUrl given(address);
    *failure = QJCloudContent::addressRefusal(address);
    if (failure->isEmpty()) // valid, but not once normalised
        *failure = QStringLiteral("not a web address");
    // Logged once per address; never with its user name or password.
    static std::mutex loggedLock; // taken alone, only around the set
    static QSet<QString> logged;
    // The user name and password are stripped before the address is logged or remembered.
    const QString shown = given.toString(QUrl::RemoveUserInfo);
    bool first = false;
    {
        std::lock_guard guard(loggedLock);
        first = !logged.contains(shown);
        logged.insert(shown);
    }
    if (first)
        QJLog::log("cloud", QStringLiteral("not a web address, not read: %1").arg(shown));
    return std::nullopt;
}

QString QJCloudClient::read(const QUrl &url, const QString &address)
{
    // Runs once for the client's life. If QJNetwork::shared answers none, m_readerProblem keeps
    // the reason and every later read answers it without trying again; the log names only the
    // first address asked.
    std::call_once(m_readerMade, [this, &url] {
        if (QJNetwork *network = QJNetwork::shared(&m_readerProblem))
            m_reader = network->reader(m_limits);
        else
            QJLog::log("cloud", QStringLiteral("cannot fetch the cloud content of %1 or of any other address: %2")
                                    .arg(url.toString(QUrl::RemoveUserInfo), m_readerProblem));
    });
    if (!m_reader)
        return QStringLiteral("cannot be read: %1").arg(m_readerProblem);
    const QJNetwork::Read read = m_reader->read(url);
    // An empty answer is as useless as an error page, and is not kept either.
    QString failure = read.failure;
    // An empty body counts as a failure even when the reader reported none, and the message names
    // the read's status.
    if (read.body && read.body->isEmpty())
        failure = QStringLiteral("answered %1 with nothing").arg(read.status);
    if (!failure.isEmpty()) {
        // The same failure is remembered for both kinds, so neither JSON nor text is asked of the
        // network again until the deadline passes.
        rememberFailures(address, failure, failure);
        return failure;
    }
    // One read answers both kinds: what the body makes is kept, and why it
    // makes no JSON object or no text is remembered.
    QJsonParseError error;
    // Example: a body of "[1,2]" parses but is not an object, so only its text is kept and "not a
    // JSON object" is remembered for JSON.
    const QJsonDocument document = QJsonDocument::fromJson(*read.body, &error);
    QString jsonFailure;
    if (error.error != QJsonParseError::NoError)
        jsonFailure = QStringLiteral("not JSON");
    else if (!document.isObject())
        jsonFailure = QStringLiteral("not a JSON object");
    else
        m_cache->storeJson(address, document.object());
    // Stateless: a cut sequence at the end is an error, not a wait for more.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(*read.body);
    const QString textFailure = decoder.hasError() ? QStringLiteral("not UTF-8") : QString();
    if (textFailure.isEmpty())
        m_cache->storeText(address, text);
    rememberFailures(address, jsonFailure, textFailure);
    // Only the read itself succeeded here; kept() looks in the cache for the kind it wants and
    // falls back to the remembered failure.
    return QString();
}

void QJCloudClient::rememberFailures(const QString &address, const QString &json, const QString &text)
{
    // Nothing is remembered when both kinds were kept, and an older entry for the address is then
    // left as it is.
    if (json.isEmpty() && text.isEmpty())
        return;
    std::lock_guard guard(m_failuresLock);
    // insert replaces any earlier entry for the address, which restarts the deadline.
    m_failures.insert(QJCloudCache::key(address), {json, text, QDeadlineTimer(m_limits.totalTimeoutMs)});
}

QString QJCloudClient::recentFailure(const QString &address, bool json) const
{
    std::lock_guard guard(m_failuresLock);
    const auto found = m_failures.constFind(QJCloudCache::key(address));
    // Once the deadline passes the failure is forgotten, and the next lookup reads the address
    // again.
    if (found == m_failures.cend() || found->until.hasExpired())
        return QString();
    return json ? found->json : found->text;
}

template <typename Value>
std::optional<Value> QJCloudClient::kept(const QString &address, bool json, QString *given,
                                         const std::function<std::optional<Value>()> &cached)
{
    QString failure;
    // The steps run in order, and each one that fails sets failure and stops. Cached values are
    // checked before remembered failures, so a kind kept earlier is still answered after a later
    // failure.
    const auto value = [&]() -> std::optional<Value> {
        if (address.isEmpty())
            return std::nullopt;
        if (const auto found = cached())
            return found;
        if (failure = recentFailure(address, json); !failure.isEmpty())
            return std::nullopt;
        // Only JSON lookups consult the host monitor; text is read without asking it.
        if (json && !cloudReachable()) {
            failure = QStringLiteral("the cloud host cannot be reached");
            return std::nullopt;
        }
        const auto url = webAddress(address, &failure);
        if (!url)
            return std::nullopt;
        if (failure = read(*url, address); !failure.isEmpty())
            return std::nullopt;
        if (const auto read = cached())
            return read;
        // The read worked but made nothing of this kind; read() has already remembered the reason.
        failure = recentFailure(address, json);
        return std::nullopt;
    }();
    // given is optional, and it gets an empty string when a value is answered.
    if (given)
        *given = failure;
    return value;
}

std::optional<QJsonObject> QJCloudClient::cloudDataForURL(const QString &address, QString *failure)
{
    return kept<QJsonObject>(address, true, failure, [this, &address] { return m_cache->json(address); });
}

QVariant QJCloudClient::valueAtKeyPath(const QJsonObject &object, const QString &keyPath)
{
    QJsonValue value(object);
    // Example: "items.0.name" on {"items":[{"name":"x"}]} steps through an object, an array index
    // and an object to reach "x".
    for (const QString &component : keyPath.split(u'.')) {
        // An empty component, as in an empty path or "a..b", answers none.
        if (component.isEmpty())
            return QVariant();
        if (value.isObject()) {
            value = value.toObject().value(component);
        } else if (value.isArray()) {
            bool isIndex = false;
            const qsizetype index = component.toLongLong(&isIndex);
            const QJsonArray array = value.toArray();
            // An array step needs a whole number within the array. A missing object key leaves an
            // undefined value, which the next step or the final switch answers as none.
            if (!isIndex || index < 0 || index >= array.size())
                return QVariant();
            value = array.at(index);
        } else {
            return QVariant();
        }
    }
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        // Booleans read as "1" and "0", numbers go through numberText, arrays and objects come
        // back as compact JSON text, and null answers none.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QVariant();
    }
}

QVariant QJCloudClient::cloudValueForURL(const QString &address, const QString &keyPath, QString *failure)
{
    const auto data = cloudDataForURL(address, failure);
    return data ? valueAtKeyPath(*data, keyPath) : QVariant();
}

std::optional<QString> QJCloudClient::cloudContentForURL(const QString &address, QString *failure)
{
    return kept<QString>(address, false, failure, [this, &address] { return m_cache->text(address); });
}

QUrl QJCloudClient::dropImageURL() const
{
    return QJCloudContent::bundledDropImageURL();
}

QUrl QJCloudClient::userPageURL() const
{
    const QVariant page = QJUserDefaults::standard().objectForKey(QStringLiteral("cairnsCloudUserPage"));
    // Parsed strictly; a default that is not a string gives an empty URL.
    return page.typeId() == QMetaType::QString ? QUrl(page.toString(), QUrl::StrictMode) : QUrl();
}

std::shared_ptr<QJCloudClient> QJCloudClient::shared()
{
    return QJReplaceableShared<QJCloudClient>::get();
}

void QJCloudClient::setShared(std::shared_ptr<QJCloudClient> client)
{
    QJReplaceableShared<QJCloudClient>::set(std::move(client));
}
