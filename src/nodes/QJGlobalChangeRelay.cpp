#include "nodes/QJGlobalChangeRelay.h"

#include "foundation/QJNotificationCenter.h"
#include "nodes/QJNode.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

class Members
{
public:
    static Members &shared()
    {
        // Class-wide state, never released: nodes may leave during exit.
        static auto *members = new Members;
        return *members;
    }

    void add(QJNode &node)
    {
        std::weak_ptr<QJNode> weak = node.weak_from_this();
        std::lock_guard lock(m_mutex);
        m_members.insert_or_assign(&node, Member{m_nextOrder++, std::move(weak)});
    }

    void remove(const QJNode *node)
    {
        Member removed; // released after the lock
        std::lock_guard lock(m_mutex);
        if (const auto found = m_members.find(node); found != m_members.end()) {
            removed = std::move(found->second);
            m_members.erase(found);
        }
    }

private:
    struct Member
    {
        quint64 order = 0; // joining order, which is delivery order
        std::weak_ptr<QJNode> node;
    };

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

    // To the members present when the delivery began.
    void deliver(const QJNotification &notification, void (QJNode::*handler)(const QJNotification &))
    {
        std::vector<Member> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot.reserve(m_members.size());
            for (const auto &[node, member] : m_members)
                snapshot.push_back(member);
        }
        std::sort(snapshot.begin(), snapshot.end(), [](const Member &a, const Member &b) { return a.order < b.order; });
        for (const Member &member : snapshot) {
            if (const auto node = member.node.lock())
                (node.get()->*handler)(notification);
        }
    }

    std::mutex m_mutex; // guards the members; never held while a node handles a notification
    std::unordered_map<const QJNode *, Member> m_members;
    quint64 m_nextOrder = 0;
    QJNotificationCenter::Token m_propertyToken;
    QJNotificationCenter::Token m_contentToken;
};

} // namespace

void QJGlobalChangeRelay::join(QJNode &node)
{
    Members::shared().add(node);
}

void QJGlobalChangeRelay::leave(const QJNode &node)
{
    Members::shared().remove(&node);
}
