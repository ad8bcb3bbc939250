/*
 * Keeps one node's watches in a map ordered by id and hands out move-only tokens that hold only a
 * weak pointer back to the set, so a token that outlives the set resets without effect. observe
 * files the callback under the next id; announce picks entries whose key path equals the announced
 * one or extends it after a dot, then calls each one still present with the node's current value
 * at its own path.
 */
#include "nodes/QJNodeObservers.h"

#include "nodes/QJNode.h"

#include <QList>

#include <utility>

QJNodeObservers::Token::Token(const std::shared_ptr<QJNodeObservers> &observers, quint64 id)
    : m_observers(observers), m_id(id)
{
}

QJNodeObservers::Token::Token(Token &&other) noexcept
    : m_observers(std::move(other.m_observers)), m_id(std::exchange(other.m_id, 0))
{
}

QJNodeObservers::Token &QJNodeObservers::Token::operator=(Token &&other) noexcept
{
    if (this != &other) {
        reset();
        m_observers = std::move(other.m_observers);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

QJNodeObservers::Token::~Token()
{
    reset();
}

void QJNodeObservers::Token::reset()
{
    // Ids start at 1, so the id 0 of a default or moved-from token erases nothing.
    if (const auto observers = m_observers.lock())
        observers->m_entries.erase(m_id);
    m_observers.reset();
    m_id = 0;
}

bool QJNodeObservers::Token::isWatching() const
{
    const auto observers = m_observers.lock();
    return observers && observers->m_node && observers->m_entries.count(m_id) > 0;
}

QJNodeObservers::Token QJNodeObservers::observe(const QString &keyPath, Callback callback)
{
    const quint64 id = m_nextId++;
    m_entries.emplace(id, Entry{keyPath, std::move(callback)});
    return Token(shared_from_this(), id);
}

void QJNodeObservers::announce(const QString &keyPath)
{
    // Matching ids are listed before any call, so callbacks that add or erase entries never
    // disturb the walk over the map; "custom" reaches "custom.7" but not "customer".
    QList<quint64> reached;
    for (const auto &[id, entry] : m_entries) {
        if (entry.keyPath == keyPath
            || (entry.keyPath.size() > keyPath.size() && entry.keyPath.startsWith(keyPath)
                && entry.keyPath.at(keyPath.size()) == u'.'))
            reached.append(id);
    }
    if (reached.isEmpty())
        return;
    // A callback may end watches, add some, or drop the node's last owner.
    const auto keep = shared_from_this();
    for (const quint64 id : reached) {
        const auto it = m_entries.find(id);
        if (!m_node || it == m_entries.end())
            continue;
        // Copied: the callback may end its own watch.
        const Entry entry = it->second;
        entry.callback(m_node->valueForKeyPath(entry.keyPath));
    }
}
