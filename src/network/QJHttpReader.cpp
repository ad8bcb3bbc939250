#include "network/QJHttpReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>
#include <mutex>
#include <set>

struct QJHttpReader::Thread
{
    // Guards `thread`, `context` and `stopped`; never held while waiting for a read.
    std::mutex lock;
    QThread *thread = nullptr;
    QObject *context = nullptr;
    bool stopped = false;
    // Network-thread only.
    QNetworkAccessManager *manager = nullptr;
    QSet<QNetworkReply *> open;

    ~Thread() { stop(); }

    // Starts the thread on first use; none once stopped or once the network
    // has ended.
    QObject *contextForPosting()
    {
        std::lock_guard guard(lock);
        if (stopped || QJHttpReader::hasEnded())
            return nullptr;
        if (!thread) {
            thread = new QThread;
            thread->setObjectName(QString::fromLatin1(QJHttpReader::threadName));
            context = new QObject;
            context->moveToThread(thread);
            thread->start();
        }
        return context;
    }

    void stop()
    {
        QThread *running = nullptr;
        QObject *object = nullptr;
        {
            std::lock_guard guard(lock);
            stopped = true;
            running = std::exchange(thread, nullptr);
            object = std::exchange(context, nullptr);
        }
        if (!running)
            return;
        // Aborting finishes every open reply, which answers its caller. Never
        // called on the network thread: the last reference to a running thread
        // is the reader's, and the reader stops it first.
        QMetaObject::invokeMethod(
            object,
            [this] {
                for (QNetworkReply *reply : QSet<QNetworkReply *>(open))
                    reply->abort();
                delete std::exchange(manager, nullptr);
            },
            Qt::BlockingQueuedConnection);
        running->quit();
        running->wait();
        delete object;
        delete running;
    }
};

namespace {

// Limits in the words of a page's problem: "10 MiB", "1024 bytes", "10 s", "300 ms".
QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(bytes / mebibyte)
                                 : QStringLiteral("%1 bytes").arg(bytes);
}

QString durationText(qint64 ms)
{
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

QString networkError(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the connection was closed before the answer");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    default:
        return reply->errorString();
    }
}

// What the access manager's HTTP thread may hold for a read before the reading
// thread takes it: the sender's speed then never decides how much waits in memory.
constexpr qint64 readBufferBytes = 64 * 1024;

// One read, with the redirects it follows. Lives on the network thread: made
// there by the posted request and kept by its replies' connections.
struct Fetch : std::enable_shared_from_this<Fetch>
{
    Fetch(std::shared_ptr<QJHttpReader::Thread> owner, QJCloudLimits readLimits)
        : thread(std::move(owner))
        , limits(readLimits)
    {
        started.start();
    }

    void finish(QJNetwork::Read read)
    {
        if (!std::exchange(answered, true))
            answer.set_value(std::move(read));
    }
    void fail(const QString &failure) { finish({std::nullopt, status, failure}); }

    // Redirects are followed here rather than by the access manager, so that
    // each target's scheme is checked before it is asked, and a refused one is
    // never asked at all.
    void get(const QUrl &url);

    const std::shared_ptr<QJHttpReader::Thread> thread;
    const QJCloudLimits limits;
    std::promise<QJNetwork::Read> answer;
    QElapsedTimer started;
    int redirects = 0;
    int status = 0;
    bool answered = false;
};

// Guards the registry below; taken alone.
std::mutex registryLock;

std::atomic<bool> ended{false};

// The readers whose threads the end of the network stops.
std::set<std::weak_ptr<QJHttpReader::Thread>, std::owner_less<>> &registry()
{
    static auto *readers = new std::set<std::weak_ptr<QJHttpReader::Thread>, std::owner_less<>>;
    return *readers;
}

} // namespace

bool QJHttpReader::hasEnded()
{
    return ended;
}

void QJHttpReader::endEveryReader()
{
    ended = true;
    std::set<std::weak_ptr<QJHttpReader::Thread>, std::owner_less<>> readers;
    {
        std::lock_guard guard(registryLock);
        readers.swap(registry());
    }
    for (const auto &weak : readers) {
        if (const auto thread = weak.lock())
            thread->stop();
    }
}

namespace {

void registerReader(const std::shared_ptr<QJHttpReader::Thread> &thread)
{
    static std::once_flag routineAdded;
    std::call_once(routineAdded, [] { qAddPostRoutine(QJHttpReader::endEveryReader); });
    std::lock_guard guard(registryLock);
    registry().insert(thread);
}

} // namespace

void Fetch::get(const QUrl &url)
{
    const qint64 left = limits.totalTimeoutMs - started.elapsed();
    if (left <= 0)
        return fail(QStringLiteral("not done within %1").arg(durationText(limits.totalTimeoutMs)));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = thread->manager->get(request);
    reply->setReadBufferSize(readBufferBytes);
    thread->open.insert(reply);

    auto body = std::make_shared<QByteArray>();
    // Why this side ended the reply; empty while it has not.
    auto failure = std::make_shared<QString>();
    const auto stop = [reply, failure](const QString &why) {
        if (failure->isEmpty())
            *failure = why;
        reply->abort();
    };
    auto *total = new QTimer(reply);
    total->setSingleShot(true);
    QObject::connect(total, &QTimer::timeout, reply, [stop, ms = limits.totalTimeoutMs] {
        stop(QStringLiteral("not done within %1").arg(durationText(ms)));
    });
    total->start(int(left));
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, reply, [stop, ms = limits.transferTimeoutMs] {
        stop(QStringLiteral("no data for %1").arg(durationText(ms)));
    });
    idle->start(limits.transferTimeoutMs);
    const auto restartIdle = [idle] { idle->start(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, restartIdle);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, restartIdle);
    // An announced length over the cap ends the read before its body comes.
    const qint64 max = limits.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, max] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > max)
            stop(QStringLiteral("more than %1").arg(sizeText(max)));
    });
    // Counted as delivered, that is after decompression; taken as it comes, so
    // that no more than the cap and one buffer is ever held.
    const auto take = [reply, body, stop, max] {
        const QByteArray chunk = reply->read(max + 1 - body->size());
        *body += chunk;
        if (body->size() > max)
            return stop(QStringLiteral("more than %1").arg(sizeText(max)));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    auto self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply, body, failure, take] {
        self->thread->open.remove(reply);
        reply->deleteLater();
        self->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (failure->isEmpty() && reply->error() == QNetworkReply::NoError)
            take();
        if (!failure->isEmpty())
            return self->fail(*failure);
        if (reply->error() != QNetworkReply::NoError && self->status == 0)
            return self->fail(networkError(reply));
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (self->status >= 300 && self->status <= 399 && location.isValid()) {
            const QUrl target = reply->url().resolved(location.toUrl());
            if (!QJNetwork::isWebAddress(target))
                return self->fail(QStringLiteral("redirect to %1: refused").arg(target.scheme()));
            if (++self->redirects > self->limits.maxRedirects)
                return self->fail(QStringLiteral("more than %1 redirects").arg(self->limits.maxRedirects));
            return self->get(target);
        }
        if (self->status < 200 || self->status > 299)
            return self->fail(QStringLiteral("answered %1").arg(self->status));
        self->finish({*body, self->status, QString()});
    });
}

QJHttpReader::QJHttpReader(QJCloudLimits limits)
    : m_limits(limits)
    , m_thread(std::make_shared<Thread>())
{
    registerReader(m_thread);
}

QJHttpReader::~QJHttpReader()
{
    shutdown();
}

void QJHttpReader::shutdown()
{
    m_thread->stop();
}

QJNetwork::Read QJHttpReader::read(const QUrl &url)
{
    if (!QJNetwork::isWebAddress(url))
        return {std::nullopt, 0, QStringLiteral("%1: addresses are not read").arg(url.scheme())};
    const QJNetwork::Read ended{std::nullopt, 0, QStringLiteral("the program is ending")};
    QObject *context = m_thread->contextForPosting();
    // A read from the network thread itself could never be answered.
    if (!context || QThread::currentThread() == context->thread())
        return ended;
    auto fetch = std::make_shared<Fetch>(m_thread, m_limits);
    auto future = fetch->answer.get_future();
    const auto start = [fetch, url] {
        if (!fetch->thread->manager)
            fetch->thread->manager = new QNetworkAccessManager;
        fetch->get(url);
    };
    if (!QMetaObject::invokeMethod(context, start, Qt::QueuedConnection))
        return ended;
    try {
        return future.get();
    } catch (const std::future_error &) {
        // The thread stopped before the read could answer.
        return ended;
    }
}
