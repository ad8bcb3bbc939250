#pragma once

#include "editor/flexlist/QJViewController.h"
#include "kit/flexlist/QJGroup.h"

#include <QList>
#include <QString>

#include <memory>

// One group as the list shows it: the group object (compared by identity, so
// a list whose groups are still cached keeps its group views), its title and
// its items.
struct QJFlexGroup
{
    QJObjectRef object;
    QString title;
    QList<QJObjectRef> items;

    // The groups of a grouped list controller whose items are shared objects.
    template <class Object>
    static QList<QJFlexGroup> fromGroups(const QList<std::shared_ptr<QJGroup<std::shared_ptr<Object>>>> &groups)
    {
        QList<QJFlexGroup> list;
        list.reserve(groups.size());
        for (const auto &group : groups) {
            if (!group)
                continue;
            QJFlexGroup flex{group, group->title, {}};
            flex.items.reserve(group->items.size());
            for (const auto &item : group->items)
                flex.items.append(item);
            list.append(std::move(flex));
        }
        return list;
    }
};
