#pragma once

#include <QtGlobal>

class QJNode;

// Hands the global store's change notifications ("QJGlobalPropertyChanged",
// "QJGlobalContentChanged") to every live node, in the order the nodes joined,
// through one observer of each name for all of them. An observer pair for
// every node would cost a page of 10,000 blocks megabytes that stay with the
// page, while only the few nodes linked to the store ever act on a change.
//
// Delivery keeps the notification center's rules: a node that joins during a
// delivery gets the next one, a node that leaves before its turn gets none.
// Nodes join and leave on any thread, and deliveries may run on several.
class QJGlobalChangeRelay
{
public:
    // A node's place among the members: a link of a list in joining order that
    // the node itself holds, so that joining allocates nothing and leaving from
    // any place costs the same. Only the relay reads or writes it, under its lock.
    struct Membership
    {
        QJNode *node = nullptr; // none while not a member
        Membership *previous = nullptr;
        Membership *next = nullptr;
        quint64 order = 0; // joining order, which is delivery order
    };

    // From now on the node, which a shared pointer holds, receives the
    // notifications through a weak reference, until it leaves.
    static void join(QJNode &node, Membership &membership);
    // Called as the node goes.
    static void leave(Membership &membership);
};
