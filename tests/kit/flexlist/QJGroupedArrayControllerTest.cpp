/*
 * Tests QJGroupedArrayController through Grouped, a subclass that reads each Item's group value
 * and hidden flag as stored and fixes the default group's title. describe turns groups() into
 * "Title: names" lines, with "*" after default-marked titles, so each case compares plain text.
 * The cases cover how group text splits on "###", which titles hide their items, and when cached
 * groups are computed again. They also cover how sorting, filtering and selection change the
 * arranged items and notify observers.
 */
#include "kit/flexlist/QJGroupedArrayController.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A list item for the grouping: a name, what it answers for "hidden" (none:
// it does not answer) and its group value (invalid: it does not answer).
struct Item
{
    QString name;
    QVariant group = QVariant();
    std::optional<bool> hidden = std::nullopt;
    // Equality looks at the name only, so two items with the same name but a different group or
    // hidden flag compare equal.
    bool operator==(const Item &other) const { return name == other.name; }
};

class Grouped : public QJGroupedArrayController<Item>
{
public:
    // observes goes to the base class; the second test shows an observing controller drops its
    // groups when its arranged items change.
    explicit Grouped(QString defaultName = QStringLiteral("Unititled"), bool observes = false)
        : QJGroupedArrayController(observes), m_defaultName(std::move(defaultName))
    {
    }
    QString defaultGroupName() const override { return m_defaultName; }

protected:
    // An empty optional means the item gives no answer, and the group text alone decides whether
    // the item shows.
    std::optional<bool> hiddenOfItem(const Item &item) const override { return item.hidden; }
    QVariant groupOfItem(const Item &item) const override { return item.group; }

private:
    QString m_defaultName;
};

// The groups as "Title*: a b" lines ("*" marks a default-marked title).
QStringList describe(Grouped &list)
{
    QStringList lines;
    for (const auto &group : list.groups()) {
        // In the cases a group is default-marked when a "###" form came first, e.g. "05###Layout"
        // before "Layout" gives "Layout*".
        QString line = group->title + (group->isDefault ? QStringLiteral("*:") : QStringLiteral(":"));
        for (const Item &item : group->items)
            line += QLatin1Char(' ') + item.name;
        lines << line;
    }
    return lines;
}

struct GroupingCase
{
    const char *what;
    QList<Item> items;
    QStringList groups;
    // Title of the default group, which takes every item whose group is absent or not text.
    QString defaultName = QStringLiteral("Unititled");
};

TEST(QJGroupedArrayController, GroupsItemsByTheirGroupText)
{
    const QVariant none;
    // In the first case b has no group and goes to "Unititled", listed last although it came
    // second. In the hidden case only the spellings shown are hidden: "HIDDEN" still shows.
    const QList<GroupingCase> cases = {
        {"first appearance orders groups, default group last",
         {{"a", "Text"}, {"b", none}, {"c", "Media"}, {"d", "Text"}},
         {"Text: a d", "Media: c", "Unititled: b"}},
        {"a###b names b, marked when it comes first",
         {{"a", "05###Layout"}, {"b", "Layout"}},
         {"Layout*: a b"}},
        {"the plain title first leaves the group unmarked",
         {{"a", "Layout"}, {"b", "05###Layout"}},
         {"Layout: a b"}},
        {"a###b###c names b", {{"a", "a###b###c"}}, {"b*: a"}},
        {"an empty piece is a title", {{"a", "###"}}, {"*: a"}},
        {"hidden titles from the group text are not shown",
         {{"a", "x###hidden"}, {"b", "Hidden"}, {"c", "hidden"}, {"d", "HIDDEN"}},
         {"HIDDEN: d"}},
        {"the hidden flag hides whatever the group",
         {{"a", "Text", true}, {"b", "Text", false}, {"c", none, true}},
         {"Text: b"}},
        {"group values that are not text count as absent",
         {{"a", 5}, {"b", QVariantList{"Text"}}, {"c", true}},
         {"Unititled: a b c"}},
        {"a ### item naming the default group joins it",
         {{"a", none}, {"b", "x###Other Cairns"}, {"c", "Text"}},
         {"Text: c", "Other Cairns: a b"},
         QStringLiteral("Other Cairns")},
        // A default group titled "Hidden" still shows its items: the title was
        // not taken from the group text.
        {"a default group named Hidden is shown",
         {{"a", none}, {"b", "Hidden"}},
         {"Hidden: a"},
         QStringLiteral("Hidden")},
        {"no items, no groups", {}, {}},
    };
    for (const GroupingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller for each case, so cached groups never carry over from one case to the
        // next.
        Grouped list(c.defaultName);
        for (const Item &item : c.items)
            list.addObject(item);
        EXPECT_EQ(describe(list), c.groups);
    }
}

TEST(QJGroupedArrayController, GroupsAreKeptUntilDropped)
{
    Grouped list;
    // foundGroups is the cached result, absent until groups() is first asked for.
    EXPECT_FALSE(list.foundGroups().has_value());
    EXPECT_TRUE(list.groups().isEmpty());
    // An empty result is kept, not computed again.
    ASSERT_TRUE(list.foundGroups().has_value());
    list.addObject({"a", "Text"});
    // Adding an item does not drop the cached empty result, so groups() stays empty until
    // setFoundGroups(std::nullopt) forces a new grouping.
    EXPECT_TRUE(list.groups().isEmpty());
    list.setFoundGroups(std::nullopt);
    EXPECT_EQ(describe(list), QStringList{"Text: a"});
    // A group describes itself as "group: " followed by its title.
    EXPECT_EQ(list.groupWithTitle("Text")->description(), "group: Text");
    EXPECT_EQ(list.groupWithTitle("Media"), nullptr);

    // A controller that observes its arranged items drops them at each change.
    Grouped observing(QStringLiteral("Unititled"), true);
    observing.addObject({"a", "Text"});
    EXPECT_EQ(describe(observing), QStringList{"Text: a"});
    observing.setFilterPredicate([](const Item &item) { return item.name != "a"; });
    // The filter removes a, so the arranged items change and the cached groups are dropped;
    // grouping again finds nothing to show.
    EXPECT_TRUE(observing.groups().isEmpty());
}

TEST(QJGroupedArrayController, ArrangesSelectsAndNotifies)
{
    Grouped list;
    QStringList changes;
    list.addObserver("selection", [&](const QString &keyPath) { changes << keyPath; });
    list.addObject({"b"});
    list.addObject({"a"});
    list.addObject({"c"});
    EXPECT_TRUE(list.selectedObjects().isEmpty()) << "adding selects nothing";
    EXPECT_TRUE(changes.isEmpty());

    // titleSort ignores case, so the arranged order becomes a, b, c whatever the order of adding.
    list.setSortOrder([](const Item &x, const Item &y) { return titleSort(x.name, y.name) < 0; });
    ASSERT_EQ(list.arrangedObjects().size(), 3);
    EXPECT_EQ(list.arrangedObjects().first().name, "a");
    list.setSelectionIndex(1);
    EXPECT_EQ(list.selectedObjects().first().name, "b");
    // Only moving to index 1 posts a "selection" change; the repeat below posts nothing.
    EXPECT_EQ(changes.size(), 1);
    list.setSelectionIndex(1);
    EXPECT_EQ(changes.size(), 1) << "the same selection is no change";

    // Filtering out the selected item empties the selection.
    list.setFilterPredicate([](const Item &item) { return item.name != "b"; });
    EXPECT_TRUE(list.selectedObjects().isEmpty());
    EXPECT_EQ(changes.size(), 2);
    // Only a and c are arranged, so index 7 lies out of range and only a is removed. b, filtered
    // out, stays in the content along with c.
    list.removeObjectsAtArrangedObjectIndexes({0, 7});
    EXPECT_EQ(list.arrangedObjects().size(), 1);
    EXPECT_EQ(list.content().size(), 2) << "the filtered-out item stays in the content";
}

TEST(QJGroupedArrayController, TitleSortIgnoresCaseAndNamesNullUntitled)
{
    // titleSort answers -1, 0 or 1, and a null title compares as "untitled".
    EXPECT_EQ(titleSort("apple", "Banana"), -1);
    EXPECT_EQ(titleSort("APPLE", "apple"), 0);
    EXPECT_EQ(titleSort(QString(), "untitled"), 0);
    EXPECT_EQ(titleSort("Zed", QString()), 1);
}

} // namespace
