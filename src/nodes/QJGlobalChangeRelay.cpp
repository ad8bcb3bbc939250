#include "nodes/QJGlobalChangeRelay.h"

#include "foundation/QJNotificationCenter.h"
#include "nodes/QJNode.h"

#include <memory>
#include <mutex>

namespace {

using Membership = QJGlobalChangeRelay::Membership;

class Members
{
public:
    static Members &shared()
    {
        // Class-wide state, never released: nodes may leave during exit.
        static auto *members = new Members;
        return *members;
    }

    void add(QJNode &node, Membership &membership)
    {
        std::lock_guard lock(m_mutex);
        if (membership.node)
            unlink(membership); // joining again moves the node to the end
        membership.node = &node;
        membership.order = m_nextOrder++;
        membership.previous = m_last;
        membership.next = nullptr;
        (m_last ? m_last->next : m_first) = &membership;
        m_last = &membership;
    }

    void remove(Membership &membership)
    {
        std::lock_guard lock(m_mutex);
        if (membership.node)
            unlink(membership);
    }

private:
    Members()
    {
        auto &center = QJNotificationCenter::defaultCenter();
        m_propertyToken = center.addObserver(QStringLiteral("QJGlobalPropertyChanged"), nullptr,
                                             [this](const QJNotification &notification) {
                                                 deliver(notification, &QJNode::globalPropertyChanged);
                                             });
        m_contentToken = center.addObserver(QStringLiteral("QJGlobalContentChanged"), nullptr,
                                            [this](const QJNotification &notification) {
                                                deliver(notification, &QJNode::globalContentChanged);
                                            });
    }

    void unlink(Membership &membership)
    {
        (membership.previous ? membership.previous->next : m_first) = membership.next;
        (membership.next ? membership.next->previous : m_last) = membership.previous;
        membership = Membership();
    }

    // To the members present when the delivery began, walking the list itself.
    // The node being handled is held, so it cannot leave and its link stays
    // valid to step on from; a node whose last holder let go is passed over (its
    // leave waits for the lock). Nodes are let go of outside the lock, since
    // letting go may destroy one, which leaves.
    void deliver(const QJNotification &notification, void (QJNode::*handler)(const QJNotification &))
    {
        std::shared_ptr<QJNode> current; // released after the lock
        std::unique_lock lock(m_mutex);
        const quint64 end = m_nextOrder; // later members wait for the next delivery
        Membership *next = m_first;
        for (;;) {
            std::shared_ptr<QJNode> node;
            while (next && next->order < end && !(node = next->node->weak_from_this().lock()))
                next = next->next;
            if (!node)
                return;
            Membership *reached = next;
            lock.unlock();
            current = std::move(node);
            (current.get()->*handler)(notification);
            lock.lock();
            next = reached->next;
        }
    }

    std::mutex m_mutex; // guards the list; never held while a node handles a notification or goes
    Membership *m_first = nullptr;
    Membership *m_last = nullptr;
    quint64 m_nextOrder = 0;
    QJNotificationCenter::Token m_propertyToken;
    QJNotificationCenter::Token m_contentToken;
};

} // namespace

void QJGlobalChangeRelay::join(QJNode &node, Membership &membership)
{
    Members::shared().add(node, membership);
}

void QJGlobalChangeRelay::leave(Membership &membership)
{
    Members::shared().remove(membership);
}
