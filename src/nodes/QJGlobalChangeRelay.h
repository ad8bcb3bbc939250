#pragma once

class QJNode;

// Hands the global store's change notifications ("QJGlobalPropertyChanged",
// "QJGlobalContentChanged") to every live node, in the order the nodes were
// made, through one observer of each name for all of them. An observer pair for
// every node would cost a page of 10,000 blocks megabytes that stay with the
// page, while only the few nodes linked to the store ever act on a change.
//
// Delivery keeps the notification center's rules: a node that joins during a
// delivery gets the next one, a node that leaves before its turn gets none.
class QJGlobalChangeRelay
{
public:
    // From now on the node, which a shared pointer holds, receives the
    // notifications through a weak reference, until it leaves.
    static void join(QJNode &node);
    // Called as the node goes.
    static void leave(const QJNode &node);
};
