#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// A notification center: named notifications with a sender and user information.
//
// Posting is synchronous and delivered on the main thread (a post from another
// thread is forwarded to the main queue). Delivery is re-entrant and tolerates
// observers being added or removed during a post: an observer removed mid-post is
// not called afterwards; one added mid-post is not called for that post.
// An observer lives as long as its token: dropping the token removes it, so an
// object that holds its tokens never receives a notification after it is gone.
struct QJNotification
{
    QString name;
    const void *object = nullptr; // the sender; identity only
    QVariantMap userInfo;
};

class QJNotificationCenter
{
    struct Registry; // the observers, shared with the tokens

public:
    using Handler = std::function<void(const QJNotification &)>;

    // Removes the observer when destroyed or reset.
    class Token
    {
    public:
        Token() = default;
        ~Token();
        Token(Token &&other) noexcept;
        Token &operator=(Token &&other) noexcept;
        Token(const Token &) = delete;
        Token &operator=(const Token &) = delete;
        void reset();
        bool isActive() const { return m_id != 0; }

    private:
        friend class QJNotificationCenter;
        Token(std::weak_ptr<Registry> registry, quint64 id) : m_registry(std::move(registry)), m_id(id) {}
        // A token may outlive its center: it then has nothing left to remove.
        std::weak_ptr<Registry> m_registry;
        quint64 m_id = 0;
    };

    static QJNotificationCenter &defaultCenter();

    // `object` filters by sender (nullptr: any sender); an empty name: any name.
    [[nodiscard]] Token addObserver(const QString &name, const void *object, Handler handler);
    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});
    void post(const QJNotification &notification);

    QJNotificationCenter();
    ~QJNotificationCenter();
    QJNotificationCenter(const QJNotificationCenter &) = delete;
    QJNotificationCenter &operator=(const QJNotificationCenter &) = delete;

private:
    std::shared_ptr<Registry> m_registry;
};
