#include "foundation/QJEventLoopScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Runs the application's event loop until `quit` is called; the guard only keeps
// a broken scheduler from hanging the suite.
class EventLoop
{
public:
    EventLoop()
    {
        QTimer::singleShot(10000, &m_loop, [this] {
            m_timedOut = true;
            m_loop.quit();
        });
    }
    void quit() { m_loop.quit(); }
    bool run()
    {
        m_loop.exec();
        return !m_timedOut;
    }

private:
    QEventLoop m_loop;
    bool m_timedOut = false;
};

TEST(QJEventLoopSchedulerTest, MainQueueAndTimersRunOnTheEventLoopInOrder)
{
    QJEventLoopScheduler scheduler;
    EventLoop loop;
    QStringList ran;
    scheduler.scheduleTimer(0.05, [&] {
        ran << "timer 0.05";
        loop.quit();
    });
    const QJScheduler::TimerId cancelled = scheduler.scheduleTimer(0.01, [&] { ran << "cancelled"; });
    scheduler.cancelTimer(cancelled);
    scheduler.postToMainQueue([&] { ran << "posted 1"; });
    scheduler.postToMainQueue([&] { ran << "posted 2"; });
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs before the event loop does";

    ASSERT_TRUE(loop.run());
    EXPECT_EQ(ran, QStringList({"posted 1", "posted 2", "timer 0.05"}));
    EXPECT_FALSE(scheduler.isTimerPending(cancelled));
}

// All timers share one QTimer set for the earliest: a timer scheduled after a
// later one must still fire first, and a cancelled one must leave the rest.
TEST(QJEventLoopSchedulerTest, TimersFireInDueOrderWhateverTheSchedulingOrder)
{
    QJEventLoopScheduler scheduler;
    EventLoop loop;
    QStringList ran;
    QElapsedTimer clock;
    qint64 earlyRanAt = -1;
    const auto record = [&](const char *name) {
        ran << QString::fromLatin1(name);
        if (ran.size() == 4)
            loop.quit();
    };
    clock.start();
    scheduler.scheduleTimer(0.06, [&] { record("late"); });
    scheduler.scheduleTimer(0.06, [&] { record("late, scheduled after"); });
    const QJScheduler::TimerId cancelled = scheduler.scheduleTimer(0.03, [&] { record("cancelled"); });
    scheduler.scheduleTimer(0.01, [&] {
        earlyRanAt = clock.elapsed();
        record("early");
        // Scheduled while the timers run: due now, which is before the late
        // ones unless the machine held this timer back past them.
        scheduler.scheduleTimer(0.0, [&] { record("from a timer"); });
    });
    scheduler.cancelTimer(cancelled);
    ASSERT_TRUE(loop.run());
    if (earlyRanAt < 50) {
        EXPECT_EQ(ran, QStringList({"early", "from a timer", "late", "late, scheduled after"}));
    } else {
        // A loaded machine ran the early timer when the late ones were due
        // too: due order still puts it first and keeps the late ones in the
        // order they were scheduled.
        EXPECT_EQ(ran.first(), QStringLiteral("early"));
        EXPECT_LT(ran.indexOf(QStringLiteral("late")), ran.indexOf(QStringLiteral("late, scheduled after")));
        EXPECT_TRUE(ran.contains(QStringLiteral("from a timer")));
        EXPECT_FALSE(ran.contains(QStringLiteral("cancelled")));
    }
}

TEST(QJEventLoopSchedulerTest, BackgroundWorkRunsOffTheMainThreadAndReportsBack)
{
    QJEventLoopScheduler scheduler;
    EventLoop loop;
    QThread *mainThread = QThread::currentThread();
    QThread *workerThread = nullptr;
    QThread *reportThread = nullptr;
    QThread *timerThread = nullptr;
    scheduler.runInBackground([&] {
        workerThread = QThread::currentThread();
        // A timer scheduled off the main thread still fires on it.
        scheduler.scheduleTimer(0.01, [&] {
            timerThread = QThread::currentThread();
            scheduler.postToMainQueue([&] {
                reportThread = QThread::currentThread();
                loop.quit();
            });
        });
    });
    ASSERT_TRUE(loop.run());
    EXPECT_NE(workerThread, mainThread);
    EXPECT_EQ(timerThread, mainThread);
    EXPECT_EQ(reportThread, mainThread);
}

// Counts the holders destroyed off the main thread.
struct MainThreadHolder
{
    explicit MainThreadHolder(std::atomic<int> &offMain) : offMain(offMain) {}
    ~MainThreadHolder()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offMain;
    }
    std::atomic<int> &offMain;
};

// Qt lets go of a queued call on the posting thread too, possibly after the
// main thread has run it: what a posted task holds (a page element) must
// still be destroyed on the main thread, which runs while the worker posts.
TEST(QJEventLoopSchedulerTest, APostedTaskDiesOnTheMainThreadWithWhatItHolds)
{
    QJEventLoopScheduler scheduler;
    constexpr int posts = 5000;
    std::atomic<int> offMain = 0;
    std::atomic<int> ran = 0;
    std::thread worker([&] {
        for (int i = 0; i < posts; ++i) {
            auto holder = std::make_shared<MainThreadHolder>(offMain);
            scheduler.postToMainQueue([held = std::move(holder), &ran] { ++ran; });
        }
    });
    const QDeadlineTimer deadline(60000);
    while (ran < posts && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    worker.join();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(ran, posts);
    EXPECT_EQ(offMain, 0);
}

TEST(QJEventLoopSchedulerTest, ATimerOutlivingItsSchedulerDoesNothing)
{
    EventLoop loop;
    bool fired = false;
    {
        QJEventLoopScheduler scheduler;
        scheduler.scheduleTimer(0.01, [&] { fired = true; });
    }
    QTimer::singleShot(50, [&] { loop.quit(); });
    ASSERT_TRUE(loop.run());
    EXPECT_FALSE(fired);
}

TEST(QJEventLoopSchedulerTest, TheDefaultSharedSchedulerIsTheEventLoopOne)
{
    QJScheduler::setShared(nullptr);
    EXPECT_NE(dynamic_cast<QJEventLoopScheduler *>(&QJScheduler::shared()), nullptr);
}

} // namespace
