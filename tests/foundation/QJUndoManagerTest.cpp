/*
 * Tests how the undo manager groups registrations, with a manual scheduler driving the main queue
 * so that each runMainQueue call ends one event. Registrations made with no group open start an
 * event group, which a pass of the queue closes. Each undo replays one closed group in reverse
 * order of registration. The tests also cover explicit nested groups, refusals that are logged,
 * redo built from what undo actions register, action names, removal by target, disabled
 * registration and a manager destroyed mid-event. Value models an editor record whose setter
 * registers its own inverse, and change() makes one such set into one event.
 */
#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJUndoManager.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A value whose setter records how to undo itself, as the editor's records do:
// applying the undo registers the opposite change.
struct Value
{
    QJUndoManager &undoManager;
    int value = 0;

    void set(int newValue)
    {
        // The capture takes the old value before the next line overwrites it, and the closure goes
        // through set, so replaying it registers the opposite change: with value 1 set to 2, undo
        // runs set(1), which registers set(2) for redo.
        undoManager.registerUndo(this, [this, old = value] { set(old); });
        value = newValue;
    }
};

class QJUndoManagerTest : public testing::Test
{
protected:
    // Declared before undoManager: members are built in declaration order and destroyed in
    // reverse, so the scheduler exists when the manager is built and outlives it.
    QJManualSchedulerScope scheduler;
    QJUndoManager undoManager;
    // Names appended by the actions from record(), in the order the manager ran them.
    QStringList ran;

    // One change as one user event.
    void change(Value &model, int newValue)
    {
        model.set(newValue);
        // Running the queue ends the event and closes the group the set opened, so each call of
        // change() becomes its own undo step.
        scheduler->runMainQueue();
    }

    QJUndoManager::Action record(const QString &name)
    {
        // The action only logs its name and registers nothing, so undoing it leaves nothing to
        // redo.
        return [this, name] { ran << name; };
    }
};

TEST_F(QJUndoManagerTest, RegistrationsOfOneEventFormOneGroupThatClosesWhenTheMainQueueRuns)
{
    // Only the two addresses matter, as distinct targets; the values are never read.
    const int targetA = 0, targetB = 0;
    undoManager.registerUndo(&targetA, record("a1"));
    undoManager.registerUndo(&targetB, record("b1"));
    // The first registration opened the event group and the second joined it, so the level is 1,
    // not 2.
    EXPECT_EQ(undoManager.groupingLevel(), 1);
    EXPECT_TRUE(undoManager.canUndo());
    scheduler->runMainQueue();
    EXPECT_EQ(undoManager.groupingLevel(), 0);

    undoManager.registerUndo(&targetA, record("a2"));
    scheduler->runMainQueue();

    undoManager.undo();
    // One undo replays only the newest group, the one made in the second event.
    EXPECT_EQ(ran, QStringList({"a2"}));
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"a2", "b1", "a1"})) << "a group undoes in reverse order";
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QJUndoManagerTest, UndoClosesTheGroupOfTheCurrentEventFirst)
{
    const int target = 0;
    undoManager.registerUndo(&target, record("first"));
    scheduler->runMainQueue();
    undoManager.registerUndo(&target, record("second"));
    undoManager.undo(); // same event: the open group is closed, then undone
    EXPECT_EQ(ran, QStringList({"second"}));
    EXPECT_EQ(undoManager.groupingLevel(), 0);

    // A registration after that undo opens a group that the same pass of the main
    // queue closes: work queued behind it is a later event with a group of its own.
    undoManager.registerUndo(&target, record("third"));
    scheduler->postToMainQueue([&] { undoManager.registerUndo(&target, record("later event")); });
    scheduler->runMainQueue();
    EXPECT_EQ(undoManager.groupingLevel(), 0);
    // The later event's group is newer, so it is undone first and "third" waits for the next undo.
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"second", "later event"}));
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"second", "later event", "third"}));
}

TEST_F(QJUndoManagerTest, NestedExplicitGroupsUndoAsOne)
{
    const int target = 0;
    undoManager.beginUndoGrouping();
    undoManager.registerUndo(&target, record("outer1"));
    undoManager.beginUndoGrouping();
    undoManager.registerUndo(&target, record("inner1"));
    undoManager.registerUndo(&target, record("inner2"));
    undoManager.endUndoGrouping();
    // Ending the inner group returns to the outer one, so inner1 and inner2 stay inside it rather
    // than forming a step of their own.
    EXPECT_EQ(undoManager.groupingLevel(), 1);
    undoManager.registerUndo(&target, record("outer2"));
    undoManager.endUndoGrouping();
    EXPECT_EQ(undoManager.groupingLevel(), 0);

    // Both explicit groups are closed, and the single undo that follows replays all four actions
    // and leaves nothing, so this pass adds no step.
    scheduler->runMainQueue();
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"outer2", "inner2", "inner1", "outer1"}));
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QJUndoManagerTest, UnbalancedOrMissingGroupsAreLoggedAndIgnored)
{
    QJLogCapture log;
    // An end with no group open is logged and leaves the level at 0.
    undoManager.endUndoGrouping();
    EXPECT_EQ(undoManager.groupingLevel(), 0);
    EXPECT_TRUE(log.contains("endUndoGrouping: "));

    // With event grouping off, no group opens by itself, so a registration with none open is
    // dropped and logged.
    undoManager.setGroupsByEvent(false);
    const int target = 0;
    undoManager.registerUndo(&target, record("outside"));
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(log.contains("registerUndo: "));

    undoManager.beginUndoGrouping();
    undoManager.beginUndoGrouping();
    undoManager.registerUndo(&target, record("inside"));
    undoManager.undo(); // two groups open: refused
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(log.contains("undo: "));
}

TEST_F(QJUndoManagerTest, AnEventGroupLeftWithAnExplicitGroupOpenClosesAfterIt)
{
    const int target = 0;
    undoManager.registerUndo(&target, record("event"));
    undoManager.beginUndoGrouping();
    // The explicit group sits above the event group, so the queue cannot close the event group yet
    // and the level stays 2.
    scheduler->runMainQueue();
    EXPECT_EQ(undoManager.groupingLevel(), 2);
    undoManager.registerUndo(&target, record("explicit"));
    undoManager.endUndoGrouping();
    EXPECT_EQ(undoManager.groupingLevel(), 1);
    // The explicit group is now closed, so this pass closes the event group, with the explicit
    // group nested inside it as its newer part.
    scheduler->runMainQueue();
    EXPECT_EQ(undoManager.groupingLevel(), 0);
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"explicit", "event"}));
}

TEST_F(QJUndoManagerTest, UndoRegistersRedoAndRedoRegistersUndo)
{
    Value model{undoManager};
    change(model, 1);
    change(model, 2);

    // Undo replays set(1), which registers set(2) on the redo side.
    undoManager.undo();
    EXPECT_EQ(model.value, 1);
    EXPECT_TRUE(undoManager.canRedo());
    undoManager.undo();
    EXPECT_EQ(model.value, 0);
    EXPECT_FALSE(undoManager.canUndo());

    // The redo side holds set(2) from the first undo and, newer, set(0)'s inverse set(1) from the
    // second; redo takes the newer, giving 1.
    undoManager.redo();
    EXPECT_EQ(model.value, 1);
    undoManager.redo();
    EXPECT_EQ(model.value, 2);
    EXPECT_FALSE(undoManager.canRedo());

    undoManager.undo();
    EXPECT_EQ(model.value, 1);
    EXPECT_EQ(undoManager.groupingLevel(), 0) << "the redo group is gathered without an event group";

    // A new change drops what was undone.
    model.set(5);
    EXPECT_FALSE(undoManager.canRedo());
    // The set(5) group is still open because no queue pass followed; undo closes it first and then
    // undoes it, bringing the value back to 1.
    undoManager.undo();
    EXPECT_EQ(model.value, 1);
}

TEST_F(QJUndoManagerTest, IsUndoingAndIsRedoingHoldOnlyDuringTheReplay)
{
    const int target = 0;
    std::vector<std::pair<bool, bool>> seen;
    // The action registers itself again, so undo puts it on the redo side and redo puts it back;
    // seen records both flags at each replay.
    std::function<void()> action = [&] {
        seen.emplace_back(undoManager.isUndoing(), undoManager.isRedoing());
        undoManager.registerUndo(&target, action);
    };
    undoManager.registerUndo(&target, action);
    undoManager.undo();
    undoManager.redo();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_FALSE(undoManager.isUndoing());
    EXPECT_FALSE(undoManager.isRedoing());
}

TEST_F(QJUndoManagerTest, ActionNamesFollowTheGroupAcrossUndoAndRedo)
{
    Value model{undoManager};
    model.set(1);
    // The name goes to the event group that the set above opened.
    undoManager.setActionName("Layout Addition");
    EXPECT_EQ(undoManager.undoActionName(), "Layout Addition");
    scheduler->runMainQueue();
    EXPECT_EQ(undoManager.undoActionName(), "Layout Addition");

    undoManager.undo();
    // Nothing is left to undo, so the undo name is empty.
    EXPECT_EQ(undoManager.undoActionName(), QString());
    EXPECT_EQ(undoManager.redoActionName(), "Layout Addition") << "the redo keeps the undone name";

    // An action that names the group it registers while undoing renames the redo.
    const int target = 0;
    undoManager.redo();
    undoManager.registerUndo(&target, [&] {
        undoManager.registerUndo(&target, [] {});
        undoManager.setActionName("Width Change");
    });
    // The group is named "Clear", and the redo made by undoing it would keep that name unless an
    // action renames it.
    undoManager.setActionName("Clear");
    scheduler->runMainQueue();
    undoManager.undo();
    EXPECT_EQ(undoManager.redoActionName(), "Width Change");
}

TEST_F(QJUndoManagerTest, RemovingATargetDropsItsActionsAndGroupsLeftEmpty)
{
    const int targetA = 0, targetB = 0;
    undoManager.registerUndo(&targetA, record("a1")); // group 1: only A
    scheduler->runMainQueue();
    undoManager.registerUndo(&targetA, record("a2")); // group 2: A and B
    undoManager.registerUndo(&targetB, record("b2"));
    scheduler->runMainQueue();
    // Undoing this group runs b3, which registers a3-redo and b3-redo as a redo group holding both
    // targets.
    undoManager.registerUndo(&targetB, [&] { // group 3: only B, then undone into a redo of A and B
        ran << "b3";
        undoManager.registerUndo(&targetA, record("a3-redo"));
        undoManager.registerUndo(&targetB, record("b3-redo"));
    });
    scheduler->runMainQueue();
    undoManager.undo();
    ASSERT_EQ(ran, QStringList({"b3"}));
    ran.clear();

    undoManager.removeAllActionsWithTarget(&targetA);

    // Group 1 held only A and was removed whole, and group 2 lost a2, so one undo runs b2 and
    // empties the undo side.
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"b2"}));
    EXPECT_FALSE(undoManager.canUndo()) << "the group of only A is gone, not left as an empty step";
    ran.clear();

    undoManager.redo();
    EXPECT_EQ(ran, QStringList({"b3-redo"})) << "the redo side keeps B's part of the group";

    undoManager.registerUndo(&targetA, record("a-open")); // the open group of this event
    undoManager.removeAllActionsWithTarget(&targetA);
    EXPECT_FALSE(undoManager.canUndo());
    scheduler->runMainQueue();
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(QJUndoManagerTest, DisabledRegistrationIsDroppedAndCountsNest)
{
    const int target = 0;
    // Disabling nests as a count: two disables need two enables, so registration stays off after
    // the first enable.
    undoManager.disableUndoRegistration();
    undoManager.disableUndoRegistration();
    undoManager.registerUndo(&target, record("dropped"));
    undoManager.enableUndoRegistration();
    EXPECT_FALSE(undoManager.isUndoRegistrationEnabled());
    undoManager.registerUndo(&target, record("dropped too"));
    undoManager.enableUndoRegistration();
    EXPECT_TRUE(undoManager.isUndoRegistrationEnabled());
    EXPECT_FALSE(undoManager.canUndo());

    undoManager.registerUndo(&target, record("kept"));
    // The kept registration is still in an open event group; undo closes it and undoes it.
    undoManager.undo();
    EXPECT_EQ(ran, QStringList({"kept"}));
}

TEST_F(QJUndoManagerTest, RemoveAllActionsClearsBothSidesAndReenables)
{
    Value model{undoManager};
    change(model, 1);
    change(model, 2);
    undoManager.undo();
    undoManager.disableUndoRegistration();
    undoManager.removeAllActions();
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(undoManager.canRedo());
    EXPECT_TRUE(undoManager.isUndoRegistrationEnabled());
}

TEST(QJUndoManagerLifetime, AManagerGoneBeforeItsEventEndsLeavesNothingToClose)
{
    QJManualSchedulerScope scheduler;
    {
        QJUndoManager undoManager;
        const int target = 0;
        undoManager.registerUndo(&target, [] {});
    }
    // One queued item still runs after the manager is destroyed, and the test expects it to find
    // nothing to close.
    EXPECT_EQ(scheduler->runMainQueue(), 1);
}

} // namespace
