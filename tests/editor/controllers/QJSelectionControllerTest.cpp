/*
 * Tests QJSelectionController on the column fixtures. Setting the selection or the pick redraws
 * the affected nodes, counts toolbar updates and flushes cached previews up to the root. Marks on
 * nodes that left the tree read as none. The six keyboard moves walk blocks, columns and the page.
 * Reading redrawn() returns the redraws since the last read, and toolbarUpdates is a plain counter
 * the tests reset by hand.
 */
#include "editor/controllers/QJSelectionController.h"

#include "editor/QJEditorTestPage.h"

#include <gtest/gtest.h>

namespace {

// Name of the current selection, or "-" when there is none.
QString selected(const TestPage &page)
{
    return TestPage::nameOf(page.selection.selection());
}

QString picked(const TestPage &page)
{
    return TestPage::nameOf(page.selection.pick());
}

TEST(QJSelectionController, SelectingRedrawsBothBlocksAndClearsThePick)
{
    ColumnsPage page;
    page.selection.setSelection(page.node("A"));
    // With nothing selected before, only A redraws, and the toolbar updates once.
    EXPECT_EQ(page.redrawn(), QStringList({"A"}));
    EXPECT_EQ(page.toolbarUpdates, 1);
    // The node asks the controller, so its redrawn frame shows the selection.
    page.selection.setSelection(page.node("A"));
    page.node("A")->display();
    EXPECT_TRUE(page.mezClassWritten("A").startsWith("mez selected"));

    page.selection.setPick(page.node("a1"));
    EXPECT_EQ(picked(page), "a1");
    page.redrawn();
    page.toolbarUpdates = 0;
    // Caches on B, its column col1, and A make the flush visible on the new block's path and on
    // the old block.
    page.node("B")->setInnerCache("cached B");
    page.node("col1")->setInnerCache("cached col1");
    page.node("A")->setInnerCache("cached A");

    page.selection.setSelection(page.node("B"));
    EXPECT_EQ(selected(page), "B");
    EXPECT_EQ(picked(page), "-");
    // The pick goes first, then the old and the new selection.
    EXPECT_EQ(page.redrawn(), QStringList({"a1", "A", "B"}));
    EXPECT_EQ(page.toolbarUpdates, 2);
    // Both blocks' cached previews are flushed, up to the root.
    EXPECT_TRUE(page.node("B")->innerCache().isNull());
    EXPECT_TRUE(page.node("col1")->innerCache().isNull());
    EXPECT_TRUE(page.node("A")->innerCache().isNull());
}

TEST(QJSelectionController, SelectingTheSelectionChangesNothing)
{
    ColumnsPage page;
    page.selection.setSelection(page.node("A"));
    page.selection.setPick(page.node("a1"));
    page.redrawn();
    page.toolbarUpdates = 0;
    // Re-selecting the selection keeps the pick and does no redraw or toolbar update.
    page.selection.setSelection(page.node("A"));
    EXPECT_EQ(picked(page), "a1");
    EXPECT_TRUE(page.redrawn().isEmpty());
    EXPECT_EQ(page.toolbarUpdates, 0);
}

TEST(QJSelectionController, PickStoresOnlyPickableNodesButRedrawsTheArgument)
{
    ColumnsPage page;
    auto a1 = std::static_pointer_cast<FakeElement>(page.node("a1"));
    // a1 is pickable in the fixture, so it is stored and redraws.
    page.selection.setPick(a1);
    EXPECT_EQ(page.redrawn(), QStringList({"a1"}));

    // A block is not pickable: the pick is cleared, and the block redraws too.
    page.selection.setPick(page.node("A"));
    EXPECT_EQ(picked(page), "-");
    EXPECT_EQ(page.redrawn(), QStringList({"a1", "A"}));

    // Nothing to change: no redraw, no toolbar update.
    page.toolbarUpdates = 0;
    // With no pick and B refused, nothing changes, so nothing redraws.
    page.selection.setPick(page.node("B"));
    EXPECT_TRUE(page.redrawn().isEmpty());
    EXPECT_EQ(page.toolbarUpdates, 0);

    a1->pickable = false;
    // With pickable off, setPick refuses a1 itself.
    page.selection.setPick(a1);
    EXPECT_EQ(picked(page), "-");
}

TEST(QJSelectionController, SelectionWithUid)
{
    ColumnsPage page;
    page.selection.setSelectionWithUid("D");
    EXPECT_EQ(selected(page), "D");
    // An unknown uid or an empty one clears the selection rather than keeping the old one.
    page.selection.setSelectionWithUid("stale");
    EXPECT_EQ(selected(page), "-");
    page.selection.setSelectionWithUid("D");
    page.selection.setSelectionWithUid(QString());
    EXPECT_EQ(selected(page), "-");
}

TEST(QJSelectionController, MarksOfNodesThatLeftThePageReadAsNone)
{
    ColumnsPage page;
    page.selection.setSelection(page.node("A"));
    page.selection.setPick(page.node("a1"));
    // Removing A from the tree makes both reads return none, without any call on the controller.
    page.node("A")->removeFromParent();
    EXPECT_EQ(selected(page), "-");
    EXPECT_EQ(picked(page), "-");
    // Selecting again works after the old mark went away.
    page.selection.setSelection(page.node("F"));
    EXPECT_EQ(selected(page), "F");
    // Dropping F from the fixture's map and emptying root's children takes F off the tree, so the
    // stored selection reads none.
    page.nodes.remove("F");
    page.node("root")->set_children({});
    EXPECT_EQ(selected(page), "-");
}

TEST(QJSelectionController, KeyboardNavigation)
{
    using Move = void (QJSelectionController::*)();
    // Down from the last block F goes to root, while out or right from root stays there. Right
    // from A, which is not in a column, climbs to root.
    const struct
    {
        const char *from;
        const char *key;
        Move move;
        const char *expected;
    } cases[] = {
        // Nothing selected: every key selects the first block of the page.
        {"-", "in", &QJSelectionController::selectIn, "A"},
        {"-", "out", &QJSelectionController::selectOut, "A"},
        {"-", "up", &QJSelectionController::selectUp, "A"},
        {"-", "down", &QJSelectionController::selectDown, "A"},
        {"-", "left", &QJSelectionController::selectLeft, "A"},
        {"-", "right", &QJSelectionController::selectRight, "A"},
        {"A", "down", &QJSelectionController::selectDown, "Cols"},
        {"Cols", "down", &QJSelectionController::selectDown, "L"},
        {"F", "down", &QJSelectionController::selectDown, "root"},
        {"A", "up", &QJSelectionController::selectUp, "root"},
        {"C", "up", &QJSelectionController::selectUp, "B"},
        {"A", "out", &QJSelectionController::selectOut, "root"},
        {"root", "out", &QJSelectionController::selectOut, "root"},
        {"B", "out", &QJSelectionController::selectOut, "Cols"},
        {"Cols", "in", &QJSelectionController::selectIn, "B"},
        {"A", "in", &QJSelectionController::selectIn, "A"},  // only an element inside
        {"L", "in", &QJSelectionController::selectIn, "L"},  // its block is locked in
        {"root", "in", &QJSelectionController::selectIn, "A"},
        {"B", "right", &QJSelectionController::selectRight, "D"},
        {"C", "right", &QJSelectionController::selectRight, "D"},
        {"D", "right", &QJSelectionController::selectRight, "Cols"}, // last column: out
        {"D", "left", &QJSelectionController::selectLeft, "B"},
        {"B", "left", &QJSelectionController::selectLeft, "Cols"},
        {"A", "right", &QJSelectionController::selectRight, "root"},
        {"root", "right", &QJSelectionController::selectRight, "root"},
    };
    for (const auto &c : cases) {
        // A fresh page per row, so each move starts from only its own selection.
        ColumnsPage page;
        page.selection.setSelection(page.node(c.from));
        (page.selection.*c.move)();
        EXPECT_EQ(selected(page), QString::fromLatin1(c.expected)) << c.from << " " << c.key;
    }
}

TEST(QJSelectionController, KeysOnAPageWithoutBlocksSelectNothing)
{
    TestPage page;
    // The page holds only an element and no block, so the key selects nothing and the toolbar is
    // not updated.
    page.add<FakeElement>("root", "text");
    page.selection.selectDown();
    EXPECT_EQ(selected(page), "-");
    EXPECT_EQ(page.toolbarUpdates, 0);
}

} // namespace
