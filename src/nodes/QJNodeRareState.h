#pragma once

#include "foundation/QJScheduler.h"
#include "host/RWLink.h"
#include "nodes/QJNodeFields.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJNodeObservers;
class QJSlice;

// What a node holds only now and then: the plain fields few nodes set (styled
// text, a link, a global id of their own, picture caches), the state of a node
// being edited (its display timer, its watchers, its hover state and preview
// markup) and its cached list of block types. A node makes it on the
// first write of anything but the initial value, so that the thousands of nodes
// of a page being published carry none of it.
struct QJNodeRareState
{
#define QJ_NODE_RARE_MEMBER_Inline(Type, name, Initial)
#define QJ_NODE_RARE_MEMBER_Own(Type, name, Initial)
#define QJ_NODE_RARE_MEMBER_Rare(Type, name, Initial) Type name = Initial;
#define QJ_NODE_RARE_MEMBER(Type, name, Getter, Setter, Kind, Flags, Initial, Store) \
    QJ_NODE_RARE_MEMBER_##Store(Type, name, Initial)
    QJ_NODE_FIELDS(QJ_NODE_RARE_MEMBER)
#undef QJ_NODE_RARE_MEMBER
#undef QJ_NODE_RARE_MEMBER_Rare
#undef QJ_NODE_RARE_MEMBER_Own
#undef QJ_NODE_RARE_MEMBER_Inline

    // A global content id not of the form "Global Content <number>".
    std::optional<QString> globalContentId;
    std::optional<QList<std::shared_ptr<QJSlice>>> cachedSlices;
    QJOneShotTimer displayTimer;
    std::shared_ptr<QJNodeObservers> observers;

    // Whether a value is a field's initial one to the letter: a text's being
    // none counts, which its equality does not see.
    template <class T>
    static bool isInitial(const T &value, const T &initial)
    {
        return value == initial;
    }
    static bool isInitial(const QString &value, const QString &initial)
    {
        return value.isNull() == initial.isNull() && value == initial;
    }
};
