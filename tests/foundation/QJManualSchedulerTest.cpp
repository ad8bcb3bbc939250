/*
 * Tests QJManualScheduler, a scheduler whose clock moves only when advance() is called, and
 * QJOneShotTimer on top of it. The fixture records task names in ran so each test can check what
 * ran and in what order. The tests cover due order and ties, cancelling, timers scheduled from
 * timers, the main queue drained between timers, deferred background work, and how a one-shot
 * timer replaces, cancels and keeps to the scheduler it was scheduled on.
 */
#include "foundation/QJManualScheduler.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class QJManualSchedulerTest : public testing::Test
{
protected:
    QJManualScheduler scheduler;
    QStringList ran;

    // Gives a task that appends name to ran when it runs.
    QJScheduler::Task record(const QString &name)
    {
        return [this, name] { ran << name; };
    }
};

TEST_F(QJManualSchedulerTest, TimersFireInDueOrderWithTiesInSchedulingOrder)
{
    scheduler.scheduleTimer(0.25, record("0.25"));
    scheduler.scheduleTimer(0.05, record("0.05"));
    scheduler.scheduleTimer(0.1, record("0.1 first"));
    scheduler.scheduleTimer(0.1, record("0.1 second"));
    scheduler.scheduleTimer(0.75, record("0.75"));

    // advance returns how many timers fired; a timer due exactly at the new time fires, and the
    // two 0.1 timers keep their scheduling order.
    EXPECT_EQ(scheduler.advance(0.1), 3);
    EXPECT_EQ(ran, QStringList({"0.05", "0.1 first", "0.1 second"}));
    EXPECT_DOUBLE_EQ(scheduler.now(), 0.1);
    EXPECT_EQ(scheduler.pendingTimerCount(), 2);

    // Advances are relative: from 0.1 the clock moves to 0.7, past 0.25 but short of 0.75.
    EXPECT_EQ(scheduler.advance(0.6), 1) << "0.25 is due, 0.75 is not yet";
    EXPECT_EQ(scheduler.advance(1), 1);
    EXPECT_EQ(ran, QStringList({"0.05", "0.1 first", "0.1 second", "0.25", "0.75"}));
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST_F(QJManualSchedulerTest, CancelledTimersNeverFire)
{
    const QJScheduler::TimerId kept = scheduler.scheduleTimer(0.1, record("kept"));
    const QJScheduler::TimerId cancelled = scheduler.scheduleTimer(0.05, record("cancelled"));
    EXPECT_NE(kept, cancelled);
    EXPECT_TRUE(scheduler.isTimerPending(cancelled));
    scheduler.cancelTimer(cancelled);
    EXPECT_FALSE(scheduler.isTimerPending(cancelled));

    scheduler.advance(1);
    EXPECT_EQ(ran, QStringList({"kept"}));
    EXPECT_FALSE(scheduler.isTimerPending(kept));
    // Cancelling a fired or unknown id has no effect.
    scheduler.cancelTimer(kept);   // fired: nothing happens
    scheduler.cancelTimer(987654); // unknown: nothing happens
}

TEST_F(QJManualSchedulerTest, ATimerCancelledByAnEarlierTimerOfTheSameAdvanceDoesNotFire)
{
    QJScheduler::TimerId later = 0;
    scheduler.scheduleTimer(0.05, [&] {
        ran << "first";
        // later is captured by reference and is set before advance runs, so this cancels the 0.1
        // timer inside the same advance.
        scheduler.cancelTimer(later);
    });
    later = scheduler.scheduleTimer(0.1, record("later"));
    scheduler.advance(1);
    EXPECT_EQ(ran, QStringList({"first"}));
}

TEST_F(QJManualSchedulerTest, ATimerScheduledFromATimerFiresWhenItFallsDueWithinTheSpan)
{
    scheduler.scheduleTimer(0.05, [&] {
        ran << "outer";
        // Scheduled at 0.05 for 0.05 more, so due at 0.1 inside the span; now() reads the timer's
        // due time while it runs.
        scheduler.scheduleTimer(0.05, [&] {
            ran << QStringLiteral("inner at %1").arg(scheduler.now());
            // Due at 0.35, beyond the span; the following advance of 0.25 reaches exactly 0.35 and
            // fires it.
            scheduler.scheduleTimer(0.25, record("beyond the span"));
        });
    });
    EXPECT_EQ(scheduler.advance(0.1), 2);
    EXPECT_EQ(ran, QStringList({"outer", "inner at 0.1"}));
    EXPECT_EQ(scheduler.pendingTimerCount(), 1);
    scheduler.advance(0.25);
    EXPECT_EQ(ran.last(), "beyond the span");
}

TEST_F(QJManualSchedulerTest, MainQueueWorkPostedByATimerRunsBeforeTheNextTimer)
{
    scheduler.scheduleTimer(0.05, [&] {
        ran << "timer 1";
        // The main queue, including work posted from posted work, is drained after a timer and
        // before the next timer of the same time.
        scheduler.postToMainQueue([&] {
            ran << "posted by timer 1";
            scheduler.postToMainQueue(record("posted by the posted task"));
        });
    });
    scheduler.scheduleTimer(0.05, record("timer 2"));
    scheduler.advance(0.05);
    EXPECT_EQ(ran, QStringList({"timer 1", "posted by timer 1", "posted by the posted task", "timer 2"}));
}

TEST_F(QJManualSchedulerTest, MainQueueRunsInPostingOrderOnlyWhenAskedAndBeforeTheClockMoves)
{
    scheduler.postToMainQueue(record("a"));
    scheduler.postToMainQueue([&] {
        ran << "b";
        scheduler.postToMainQueue(record("c"));
    });
    EXPECT_TRUE(ran.isEmpty());
    // The count includes "c", posted while the queue ran.
    EXPECT_EQ(scheduler.runMainQueue(), 3);
    EXPECT_EQ(ran, QStringList({"a", "b", "c"}));

    scheduler.postToMainQueue(record("queued"));
    scheduler.scheduleTimer(0, record("timer"));
    // Queued work runs before a timer due now, even with an advance of zero.
    scheduler.advance(0);
    EXPECT_EQ(ran.mid(3), QStringList({"queued", "timer"}));
}

TEST_F(QJManualSchedulerTest, BackgroundWorkRunsInlineOrWhenReleased)
{
    // By default background work runs at once on the calling thread.
    scheduler.runInBackground(record("inline"));
    EXPECT_EQ(ran, QStringList({"inline"}));

    // Once deferred, background tasks wait until runBackground, which returns how many ran.
    scheduler.deferBackground(true);
    scheduler.runInBackground(record("deferred"));
    EXPECT_EQ(ran.size(), 1);
    EXPECT_EQ(scheduler.runBackground(), 1);
    EXPECT_EQ(ran.last(), "deferred");
}

TEST(QJOneShotTimerTest, SchedulingAgainReplacesAndDestructionCancels)
{
    // Installs a manual scheduler as the shared one for the scope and puts the earlier one back at
    // its end.
    QJManualSchedulerScope scheduler;
    QStringList ran;
    {
        QJOneShotTimer refresh;
        refresh.schedule(0.05, [&] { ran << "first"; });
        // Scheduling again replaces the earlier timer, so only one is pending and "first" never
        // runs.
        refresh.schedule(0.1, [&] { ran << "second"; });
        EXPECT_EQ(scheduler->pendingTimerCount(), 1);
        scheduler->advance(0.1);
        EXPECT_EQ(ran, QStringList({"second"}));
        EXPECT_FALSE(refresh.isPending());

        // A timer that schedules its own slot again stays pending.
        refresh.schedule(0.25, [&] {
            ran << "again";
            refresh.schedule(0.25, [&] { ran << "never"; });
        });
        scheduler->advance(0.25);
        EXPECT_TRUE(refresh.isPending());
    }
    EXPECT_EQ(scheduler->pendingTimerCount(), 0);
    scheduler->advance(1);
    EXPECT_EQ(ran, QStringList({"second", "again"}));
}

TEST(QJOneShotTimerTest, ATimerKeepsToTheSchedulerItWasScheduledOn)
{
    QStringList ran;
    QJOneShotTimer refresh;
    auto first = std::make_shared<QJManualScheduler>();
    QJScheduler::setShared(first);
    refresh.schedule(0.05, [&] { ran << "first"; });
    {
        QJManualSchedulerScope second;
        second->scheduleTimer(0.05, [&] { ran << "second"; });
        // The timer cancels on the scheduler it was scheduled on, leaving the scope's timer to
        // fire.
        refresh.cancel(); // cancels on `first`, never the other scheduler's timer
        second->advance(1);
    }
    EXPECT_EQ(&QJScheduler::shared(), first.get()) << "the scope puts the earlier scheduler back";
    // Cleared so the shared scheduler does not outlast the test; first is advanced directly and
    // nothing of its own fires.
    QJScheduler::setShared(nullptr);
    first->advance(1);
    EXPECT_EQ(ran, QStringList({"second"}));
}

} // namespace
