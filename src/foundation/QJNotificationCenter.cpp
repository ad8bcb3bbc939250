#include "foundation/QJNotificationCenter.h"

#include "foundation/QJScheduler.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>
#include <mutex>
#include <vector>

namespace {

struct Observer
{
    quint64 id = 0;
    QString name;
    const void *object = nullptr;
    QJNotificationCenter::Handler handler;
    // Cleared on removal: a post that took its snapshot earlier skips the observer.
    std::atomic<bool> active{true};

    bool matches(const QJNotification &notification) const
    {
        return (name.isEmpty() || name == notification.name)
            && (!object || object == notification.object);
    }
};

} // namespace

struct QJNotificationCenter::Registry
{
    // A removed observer leaves an empty entry behind, so removal costs no shift of
    // the list; the entries are compacted once the empty ones make up half of it. Ids grow
    // with each addition, so the list stays sorted by id, which is posting order.
    struct Entry
    {
        quint64 id = 0;
        std::shared_ptr<Observer> observer; // empty once removed
    };

    std::mutex mutex; // guards the list; never held while a handler runs
    std::vector<Entry> entries;
    std::size_t emptyEntries = 0;
    quint64 nextId = 1;

    void remove(quint64 id)
    {
        std::shared_ptr<Observer> removed; // released after the lock: its handler's captures may remove others
        std::lock_guard lock(mutex);
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
            [](const Entry &entry, quint64 wanted) { return entry.id < wanted; });
        if (it == entries.end() || it->id != id || !it->observer)
            return;
        it->observer->active = false;
        removed = std::move(it->observer);
        if (++emptyEntries * 2 > entries.size()) {
            std::erase_if(entries, [](const Entry &entry) { return !entry.observer; });
            emptyEntries = 0;
        }
    }

    // Delivers on the calling thread to the observers present when the post began.
    void deliver(const QJNotification &notification)
    {
        std::vector<std::shared_ptr<Observer>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot.reserve(entries.size() - emptyEntries);
            for (const Entry &entry : entries) {
                if (entry.observer)
                    snapshot.push_back(entry.observer);
            }
        }
        for (const auto &observer : snapshot) {
            if (observer->active && observer->matches(notification))
                observer->handler(notification);
        }
    }
};

QJNotificationCenter::Token::~Token()
{
    reset();
}

QJNotificationCenter::Token::Token(Token &&other) noexcept
    : m_registry(std::move(other.m_registry))
    , m_id(std::exchange(other.m_id, 0))
{
}

QJNotificationCenter::Token &QJNotificationCenter::Token::operator=(Token &&other) noexcept
{
    if (this != &other) {
        reset();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void QJNotificationCenter::Token::reset()
{
    const quint64 id = std::exchange(m_id, 0);
    std::shared_ptr<Registry> registry = m_registry.lock();
    m_registry.reset();
    if (id != 0 && registry)
        registry->remove(id);
}

QJNotificationCenter::QJNotificationCenter()
    : m_registry(std::make_shared<Registry>())
{
}

QJNotificationCenter::~QJNotificationCenter() = default;

QJNotificationCenter &QJNotificationCenter::defaultCenter()
{
    // Class-wide state, never released: observers may drop their tokens late.
    static auto *center = new QJNotificationCenter;
    return *center;
}

QJNotificationCenter::Token QJNotificationCenter::addObserver(const QString &name, const void *object, Handler handler)
{
    if (!handler)
        return {};
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->object = object;
    observer->handler = std::move(handler);
    std::lock_guard lock(m_registry->mutex);
    observer->id = m_registry->nextId++;
    m_registry->entries.push_back({observer->id, observer});
    return Token(m_registry, observer->id);
}

void QJNotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    post(QJNotification{name, object, userInfo});
}

void QJNotificationCenter::post(const QJNotification &notification)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_registry->deliver(notification);
        return;
    }
    QJScheduler::shared().postToMainQueue(
        [weakRegistry = std::weak_ptr<Registry>(m_registry), notification] {
            if (std::shared_ptr<Registry> registry = weakRegistry.lock())
                registry->deliver(notification);
        });
}
