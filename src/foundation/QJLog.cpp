/*
 * Sends each line to the console through qInfo and then to every installed sink, from a registry
 * that threads may change while others log. deliver copies the sink list under the registry lock,
 * then runs each sink unlocked, recording the calling thread in that entry's running set for the
 * length of the call. removeSink takes the entry out of the map, marks it removed so later
 * deliveries skip it, and waits until the only threads still inside the sink are its own.
 * QJLogCapture installs a sink that appends to a locked list of lines and removes that sink when
 * destroyed.
 */
#include "foundation/QJLog.h"

#include <QDebug>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// One installed sink. `running` lists the threads inside the sink right now, so
// that removal can wait for the other threads without deadlocking a sink that
// removes itself (or logs) from inside its own call.
struct SinkEntry
{
    explicit SinkEntry(QJLog::Sink s) : sink(std::move(s)) {}
    QJLog::Sink sink;
    std::mutex mutex;
    std::condition_variable idle;
    std::multiset<std::thread::id> running;
    bool removed = false;
};

struct SinkRegistry
{
    std::mutex mutex; // taken alone; never held while a sink runs
    std::map<QJLog::SinkId, std::shared_ptr<SinkEntry>> sinks;
    QJLog::SinkId nextId = 1;
};

// Class-wide state: made on first use and never released, so that logging during
// static destruction stays safe.
SinkRegistry &registry()
{
    static auto *instance = new SinkRegistry;
    return *instance;
}

void deliver(const QString &text)
{
    // The entries are copied as shared pointers, so the registry lock is released before any sink
    // runs and an entry removed meanwhile stays alive until this loop is done with it.
    std::vector<std::shared_ptr<SinkEntry>> entries;
    {
        SinkRegistry &r = registry();
        std::lock_guard lock(r.mutex);
        entries.reserve(r.sinks.size());
        for (const auto &[id, entry] : r.sinks)
            entries.push_back(entry);
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const auto &entry : entries) {
        {
            // Checked and marked under the entry's lock, the same lock removeSink sets removed
            // under: either removeSink then sees this thread in running and waits for it, or this
            // thread sees removed and skips the sink.
            std::lock_guard lock(entry->mutex);
            if (entry->removed)
                continue;
            entry->running.insert(self);
        }
        entry->sink(text);
        {
            std::lock_guard lock(entry->mutex);
            // erase(find(self)) takes out one occurrence only; a thread appears more than once
            // when a sink logs from inside its own call.
            entry->running.erase(entry->running.find(self));
        }
        // Wakes a removeSink waiting on this entry so it checks running again.
        entry->idle.notify_all();
    }
}

} // namespace

QString QJLog::formatLine(const char *operation, const QString &message)
{
    return QString::fromUtf8(operation) + QLatin1String(": ") + message;
}

QString QJLog::formatBanner(const QString &title)
{
    return QLatin1String("########  ") + title + QLatin1String("  ########");
}

QString QJLog::describe(const QUrl &url)
{
    return url.isEmpty() ? QStringLiteral("(null)") : url.toString(QUrl::FullyEncoded);
}

void QJLog::log(const char *operation, const QString &message)
{
    line(formatLine(operation, message));
}

void QJLog::banner(const QString &title)
{
    line(formatBanner(title));
}

void QJLog::line(const QString &text)
{
    qInfo().noquote() << text;
    deliver(text);
}

QJLog::SinkId QJLog::addSink(Sink sink)
{
    // An empty function is refused with 0; ids start at 1, so 0 names no sink and removeSink(0)
    // finds nothing.
    if (!sink)
        return 0;
    SinkRegistry &r = registry();
    std::lock_guard lock(r.mutex);
    const SinkId id = r.nextId++;
    r.sinks.emplace(id, std::make_shared<SinkEntry>(std::move(sink)));
    return id;
}

void QJLog::removeSink(SinkId id)
{
    std::shared_ptr<SinkEntry> entry;
    {
        SinkRegistry &r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.sinks.find(id);
        if (found == r.sinks.end())
            return;
        entry = std::move(found->second);
        r.sinks.erase(found);
    }
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(entry->mutex);
    entry->removed = true;
    // With running holding {A, self}, size 2 and count 1, it waits for A; once only this thread's
    // own calls remain (a sink removing itself), it returns instead of waiting on itself.
    entry->idle.wait(lock, [&] {
        return entry->running.size() == entry->running.count(self);
    });
}

struct QJLogCapture::State
{
    mutable std::mutex mutex;
    QStringList lines;
};

QJLogCapture::QJLogCapture()
    : m_state(std::make_shared<State>())
{
    m_id = QJLog::addSink([state = m_state](const QString &text) {
        std::lock_guard lock(state->mutex);
        state->lines.append(text);
    });
}

QJLogCapture::~QJLogCapture()
{
    QJLog::removeSink(m_id);
}

QStringList QJLogCapture::lines() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

bool QJLogCapture::contains(const QString &fragment) const
{
    std::lock_guard lock(m_state->mutex);
    for (const QString &text : m_state->lines) {
        if (text.contains(fragment))
            return true;
    }
    return false;
}

void QJLogCapture::clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}
