#include "QJFlexListFixture.h"

#include "editor/flexlist/QJGroupStates.h"
#include "editor/flexlist/QJViewAnimation.h"

namespace {

using FlexList = FlexListTest;

TEST_F(FlexList, RequestsInARowGiveOneRebuildAndNoCancelsIt)
{
    delegate->addGroup("A", {20});
    list->setNeedsRefresh(true);
    scheduler->advance(0.05);
    list->setNeedsRefresh(true);
    scheduler->advance(0.05);
    list->setNeedsRefresh(true);
    // 0.1 s after the last request, not after the first.
    scheduler->advance(0.099);
    EXPECT_EQ(delegate->groupRequests, 0);
    EXPECT_TRUE(list->needsRefresh());
    scheduler->advance(0.002);
    EXPECT_EQ(delegate->groupRequests, 1);
    EXPECT_FALSE(list->needsRefresh());
    EXPECT_EQ(list->groups().size(), 1u);

    list->setNeedsRefresh(true);
    list->setNeedsRefresh(false);
    scheduler->advance(1);
    EXPECT_EQ(delegate->groupRequests, 1);
    // A rebuild made at once drops a pending one.
    list->setNeedsRefresh(true);
    list->refreshFast();
    scheduler->advance(1);
    EXPECT_EQ(delegate->groupRequests, 2);
}

TEST_F(FlexList, GroupsStackBelowTheHeaderAndTheListFitsThem)
{
    QWidget header;
    header.resize(QJFlexView::listWidth, 30);
    delegate->header = &header;
    delegate->addGroup("A", {50, 27});  // 23 + 77 = 100
    delegate->addGroup("B", {27});      // 23 + 27 = 50
    list->refreshFast();
    EXPECT_EQ(header.parentWidget(), list.get());
    EXPECT_EQ(groupFrames(), (QList<QRect>{{0, 30, 289, 100}, {0, 130, 289, 50}}));
    EXPECT_EQ(list->height(), 181);

    // Closed, a group is 23 high whatever its items; open and empty, 23 too,
    // or 33 where the delegate leaves room under open groups.
    QJGroupStates::setOpen("A", false);
    delegate->addGroup("Empty", {});
    list->refreshFast();
    EXPECT_EQ(groupFrames(), (QList<QRect>{{0, 30, 289, 23}, {0, 53, 289, 50}, {0, 103, 289, 23}}));
    EXPECT_EQ(list->height(), 127);
    delegate->extraHeight = 10;
    list->refreshFast();
    EXPECT_EQ(list->heightForIndex(2), 33);

    // No groups: none shown.
    delegate->groups.clear();
    delegate->header = nullptr;
    list->refreshFast();
    EXPECT_TRUE(list->groups().empty());
    EXPECT_EQ(header.parentWidget(), nullptr);
    // The header is the delegate's: it outlives the list.
    delegate->header = &header;
    list->refreshFast();
    list.reset();
    EXPECT_EQ(header.parentWidget(), nullptr);
}

TEST_F(FlexList, APressInTheHeaderBandTogglesTheGroupAndItsStateIsKept)
{
    delegate->addGroup("Shapes", {100});
    delegate->addGroup("Colours", {40});
    list->refreshFast();
    ASSERT_EQ(list->height(), 123 + 63 + 1);
    QJGroupView *shapes = list->groupForIndex(0)->groupView();

    // Below the band: nothing.
    click(shapes, QPoint(150, 30));
    EXPECT_TRUE(shapes->disclosed());
    // Anywhere in the band closes the group: the groups below move at once,
    // the list shrinks once the closing is over.
    click(shapes, QPoint(250, 23));
    EXPECT_FALSE(shapes->disclosed());
    EXPECT_FALSE(QJGroupStates::isOpen("Shapes"));
    EXPECT_EQ(QJViewAnimation::frame(shapes).height(), 23);
    EXPECT_EQ(QJViewAnimation::frame(list->groupForIndex(1)->view()).y(), 23);
    EXPECT_EQ(list->height(), 187);
    scheduler->advance(0.3);
    EXPECT_EQ(list->height(), 23 + 63 + 1);

    // A new list showing a group of that title starts closed.
    QJFlexView other;
    other.resize(QJFlexView::listWidth, 1);
    other.setDelegate(delegate);
    other.refreshFast();
    EXPECT_FALSE(other.groupForIndex(0)->groupView()->disclosed());
    EXPECT_EQ(other.height(), 87);

    // Opening grows the list first.
    click(shapes, QPoint(5, 2));
    EXPECT_TRUE(QJGroupStates::isOpen("Shapes"));
    EXPECT_EQ(list->height(), 187);
}

TEST_F(FlexList, ARebuildKeepsTheViewsOfTheSameGroupAndItemObjects)
{
    QJFlexGroup &group = delegate->addGroup("A", {20, 30});
    list->refreshFast();
    QJGroupViewController *controller = list->groupForIndex(0);
    QPointer<QWidget> groupView = controller->view();
    QPointer<QWidget> firstRow = controller->packViewController()->itemForIndex(0)->view();
    QPointer<QWidget> secondRow = controller->packViewController()->itemForIndex(1)->view();

    // The same group object with one item fewer: the group and the kept
    // row stay, the dropped row goes.
    group.items.removeFirst();
    list->refreshFast();
    EXPECT_EQ(list->groupForIndex(0)->view(), groupView);
    EXPECT_TRUE(firstRow.isNull());
    EXPECT_EQ(list->groupForIndex(0)->packViewController()->itemForIndex(0)->view(), secondRow);
    EXPECT_EQ(secondRow->geometry(), QRect(0, 0, 289, 30));

    // Groups recomputed as new objects get new views.
    delegate->groups.clear();
    delegate->addGroup("A", {30});
    list->refreshFast();
    EXPECT_TRUE(groupView.isNull());
    EXPECT_NE(list->groupForIndex(0), nullptr);
}

TEST_F(FlexList, ASelectionNotificationMarksExactlyOneTileOfAllPacks)
{
    delegate->tiles = true;
    const QString a = picture("a.png", {8, 8});
    QList<std::shared_ptr<QJSlice>> items;
    for (const char *name : {"one", "two", "three"})
        items << QJMediaSlice::mediaSliceWithPath(a, name);
    delegate->groups << QJFlexGroup{std::make_shared<int>(1), "First", {items[0], items[1]}}
                     << QJFlexGroup{std::make_shared<int>(2), "Second", {items[2]}};
    list->refreshFast();

    const auto selectedTiles = [&] {
        QList<bool> states;
        for (const auto &group : list->groups()) {
            for (const auto &item : group->packViewController()->items())
                states << static_cast<QJSliceView *>(item->view())->isSelected();
        }
        return states;
    };
    QJNotificationCenter::defaultCenter().post("QJSliceListSelectionChanged", items[2].get());
    EXPECT_EQ(selectedTiles(), (QList<bool>{false, false, true}));
    QJNotificationCenter::defaultCenter().post("QJSliceListSelectionChanged", items[0].get());
    EXPECT_EQ(selectedTiles(), (QList<bool>{true, false, false}));
    QJNotificationCenter::defaultCenter().post("QJSliceListSelectionChanged", nullptr);
    EXPECT_EQ(selectedTiles(), (QList<bool>{false, false, false}));
}

TEST_F(FlexList, ARemovedViewDropsItsBindings)
{
    delegate->addGroup("A", {20});
    list->refreshFast();
    QJViewController *row = list->groupForIndex(0)->packViewController()->itemForIndex(0);
    QObject watched;
    int calls = 0;
    row->bind(QObject::connect(&watched, &QObject::objectNameChanged, [&] { ++calls; }));
    watched.setObjectName("x");
    ASSERT_EQ(calls, 1);
    // Removing the group's view drops the bindings of every view inside it.
    static_cast<QJView *>(list->groupForIndex(0)->view())->removeFromSuperview();
    watched.setObjectName("y");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list->groupForIndex(0)->view()->parentWidget(), nullptr);
}

} // namespace
