#pragma once

#include "kit/flexlist/QJArrayController.h"
#include "kit/flexlist/QJGroup.h"

#include <QVariant>

#include <memory>
#include <optional>

// Where one item goes in a grouped list, from its group value. Shared by every
// grouped list whatever its items.
struct QJGroupPlacement
{
    QString title;
    bool isDefault = false;

    // None when the item is not shown. A text group "a###b" (or "a###b###c")
    // names group b, marked as default; any other text names itself; no text
    // (none, or a value of another kind) names the default group. Only a title
    // taken from the group text hides the item when it is "hidden" or "Hidden",
    // so a default group of that name still shows its items.
    static std::optional<QJGroupPlacement> forGroup(const QVariant &group, const QString &defaultGroupName);
};

// Compares two items' titles without regard to case; a null title counts as
// "Untitled". Answers -1, 0 or 1 (ascending, same, descending). Offered to the
// lists' sort orders.
int titleSort(const QString &titleA, const QString &titleB);

// A list controller whose arranged items are shown in titled groups: each
// visible item goes to the group its group text names, groups ordered by first
// appearance, with the default group last. The groups are computed on first
// request and kept until dropped (setFoundGroups with none); a controller made
// with observesArrangedObjects drops them at every change of its arranged items.
template <class Item>
class QJGroupedArrayController : public QJArrayController<Item>
{
public:
    using Group = QJGroup<Item>;
    using GroupList = QList<std::shared_ptr<Group>>;

    explicit QJGroupedArrayController(bool observesArrangedObjects = false)
    {
        if (observesArrangedObjects) {
            this->addObserver(QStringLiteral("arrangedObjects"),
                              [this](const QString &keyPath) { observeValueForKeyPath(keyPath); });
        }
    }

    // The title of the group for items that name none.
    virtual QString defaultGroupName() const { return QStringLiteral("Unititled"); }

    const GroupList &groups()
    {
        if (!m_foundGroups)
            findGroups();
        return *m_foundGroups;
    }
    const std::optional<GroupList> &foundGroups() const { return m_foundGroups; }
    void setFoundGroups(std::optional<GroupList> groups) { m_foundGroups = std::move(groups); }

    std::shared_ptr<Group> groupWithTitle(const QString &title)
    {
        for (const auto &group : groups()) {
            if (group->title == title)
                return group;
        }
        return nullptr;
    }

    // Appends the item to the found group of that title, or to a new group of
    // that title and mark appended to the found groups. A found group keeps its
    // mark.
    void addObjectToGroupTitled(const Item &item, const QString &title, bool isDefault)
    {
        if (!m_foundGroups)
            m_foundGroups = GroupList();
        for (const auto &group : *m_foundGroups) {
            if (group->title == title) {
                group->items.append(item);
                return;
            }
        }
        auto group = std::make_shared<Group>();
        group->title = title;
        group->isDefault = isDefault;
        group->items.append(item);
        m_foundGroups->append(group);
    }

protected:
    // What an item answers for the grouping: none when it does not answer
    // "hidden"; an invalid value when it does not answer "group".
    virtual std::optional<bool> hiddenOfItem(const Item &) const { return std::nullopt; }
    virtual QVariant groupOfItem(const Item &) const { return QVariant(); }

    virtual void observeValueForKeyPath(const QString &) { setFoundGroups(std::nullopt); }

    void findGroups()
    {
        m_foundGroups = GroupList();
        const QString defaultName = defaultGroupName();
        for (const Item &item : this->arrangedObjects()) {
            if (hiddenOfItem(item).value_or(false))
                continue;
            const auto placement = QJGroupPlacement::forGroup(groupOfItem(item), defaultName);
            if (placement)
                addObjectToGroupTitled(item, placement->title, placement->isDefault);
        }
        const auto isDefaultGroup = [&](const std::shared_ptr<Group> &group) { return group->title == defaultName; };
        std::stable_partition(m_foundGroups->begin(), m_foundGroups->end(),
                              [&](const std::shared_ptr<Group> &group) { return !isDefaultGroup(group); });
    }

private:
    std::optional<GroupList> m_foundGroups;
};
