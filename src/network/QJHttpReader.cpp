#include "network/QJHttpReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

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

    // Starts the thread on first use; none once stopped.
    QObject *contextForPosting()
    {
        std::lock_guard guard(lock);
        if (stopped)
            return nullptr;
        if (!thread) {
            thread = new QThread;
            thread->setObjectName(QStringLiteral("cloud network"));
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

    void finish(std::optional<QByteArray> body)
    {
        if (!std::exchange(answered, true))
            answer.set_value(std::move(body));
    }

    // Redirects are followed here rather than by the access manager, so that
    // each target's scheme is checked before it is asked, and a refused one is
    // never asked at all.
    void get(const QUrl &url);

    const std::shared_ptr<QJHttpReader::Thread> thread;
    const QJCloudLimits limits;
    std::promise<std::optional<QByteArray>> answer;
    QElapsedTimer started;
    int redirects = 0;
    bool answered = false;
};

// Guards the registry below; taken alone.
std::mutex registryLock;

// The readers whose threads the application's exit stops.
std::set<std::weak_ptr<QJHttpReader::Thread>, std::owner_less<>> &registry()
{
    static auto *readers = new std::set<std::weak_ptr<QJHttpReader::Thread>, std::owner_less<>>;
    return *readers;
}

void stopEveryReader()
{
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

void registerReader(const std::shared_ptr<QJHttpReader::Thread> &thread)
{
    static std::once_flag routineAdded;
    std::call_once(routineAdded, [] { qAddPostRoutine(stopEveryReader); });
    std::lock_guard guard(registryLock);
    registry().insert(thread);
}

} // namespace

void Fetch::get(const QUrl &url)
{
    const qint64 left = limits.totalTimeoutMs - started.elapsed();
    if (left <= 0)
        return finish(std::nullopt);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(limits.transferTimeoutMs);
    QNetworkReply *reply = thread->manager->get(request);
    thread->open.insert(reply);

    auto body = std::make_shared<QByteArray>();
    auto failed = std::make_shared<bool>(false);
    const auto fail = [reply, failed] {
        *failed = true;
        reply->abort();
    };
    auto *total = new QTimer(reply);
    total->setSingleShot(true);
    QObject::connect(total, &QTimer::timeout, reply, fail);
    total->start(int(left));
    // Counted as delivered, that is after decompression.
    const auto take = [reply, body, fail, max = limits.maxBytes] {
        const QByteArray chunk = reply->readAll();
        if (body->size() + chunk.size() > max)
            return fail();
        *body += chunk;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    auto self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply, body, failed, take] {
        self->thread->open.remove(reply);
        reply->deleteLater();
        if (*failed || reply->error() != QNetworkReply::NoError)
            return self->finish(std::nullopt);
        take();
        if (*failed)
            return self->finish(std::nullopt);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (status >= 300 && status <= 399 && location.isValid()) {
            const QUrl target = reply->url().resolved(location.toUrl());
            if (!QJNetwork::isWebAddress(target) || ++self->redirects > self->limits.maxRedirects)
                return self->finish(std::nullopt);
            return self->get(target);
        }
        self->finish(status >= 200 && status <= 299 ? std::optional<QByteArray>(*body) : std::nullopt);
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

std::optional<QByteArray> QJHttpReader::read(const QUrl &url)
{
    if (!QJNetwork::isWebAddress(url))
        return std::nullopt;
    QObject *context = m_thread->contextForPosting();
    // A read from the network thread itself could never be answered.
    if (!context || QThread::currentThread() == context->thread())
        return std::nullopt;
    auto fetch = std::make_shared<Fetch>(m_thread, m_limits);
    auto future = fetch->answer.get_future();
    const auto start = [fetch, url] {
        if (!fetch->thread->manager)
            fetch->thread->manager = new QNetworkAccessManager;
        fetch->get(url);
    };
    if (!QMetaObject::invokeMethod(context, start, Qt::QueuedConnection))
        return std::nullopt;
    try {
        return future.get();
    } catch (const std::future_error &) {
        // The thread stopped before the read could answer.
        return std::nullopt;
    }
}
