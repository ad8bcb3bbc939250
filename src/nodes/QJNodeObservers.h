#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

class QJNode;

// The watchers of one node's values. A node makes its set on the first watch,
// so a node no one watches pays one pointer test per change. Each watch names
// a key path and hears, with the new value there, every change announced at
// that key path or at one that contains it ("custom" reaches "custom.<id>").
// A watch lasts while its token does and while the node does. Main thread only.
class QJNodeObservers : public std::enable_shared_from_this<QJNodeObservers>
{
public:
    using Callback = std::function<void(const QVariant &newValue)>;

    // Ends its watch when dropped or reset; moving hands the watch on.
    class Token
    {
    public:
        Token() = default;
        Token(Token &&other) noexcept;
        Token &operator=(Token &&other) noexcept;
        Token(const Token &) = delete;
        Token &operator=(const Token &) = delete;
        ~Token();

        void reset();
        // False once the token was reset or its node is gone.
        bool isWatching() const;

    private:
        friend class QJNodeObservers;
        Token(const std::shared_ptr<QJNodeObservers> &observers, quint64 id);

        std::weak_ptr<QJNodeObservers> m_observers;
        quint64 m_id = 0;
    };

    explicit QJNodeObservers(const QJNode &node) : m_node(&node) {}

    Token observe(const QString &keyPath, Callback callback);
    // Calls the watchers of keyPath and of the key paths inside it, each with
    // the node's value at its own key path. A watch ended by an earlier
    // callback is not called.
    void announce(const QString &keyPath);
    // The node is going: later announcements do nothing.
    void nodeWillGo() { m_node = nullptr; }
    bool isEmpty() const { return m_entries.empty(); }

private:
    struct Entry
    {
        QString keyPath;
        Callback callback;
    };

    const QJNode *m_node;
    std::map<quint64, Entry> m_entries;
    quint64 m_nextId = 1;
};
