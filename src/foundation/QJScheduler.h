#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Main queue, background work and one-shot timers behind one interface.
//
// QJScheduler::shared() is the process's scheduler: the event-loop one by default
// (QJEventLoopScheduler), a QJManualScheduler in tests, which runs the main queue
// and timers only when the test says so, on a manual clock, without sleeping.
class QJScheduler
{
public:
    using Task = std::function<void()>;
    using TimerId = quint64; // 0 is never a timer

    virtual ~QJScheduler() = default;

    // Runs `task` later on the main thread, in posting order, and destroys it
    // there, with what it holds.
    virtual void postToMainQueue(Task task) = 0;
    // Runs `task` on a background thread.
    virtual void runInBackground(Task task) = 0;
    // Runs `task`, which may wait on the network, on a background thread of a
    // pool of its own, so that a slow server cannot hold the threads other
    // background work needs. The same pool as runInBackground unless a
    // scheduler has one.
    virtual void runNetworkTask(Task task) { runInBackground(std::move(task)); }
    // Waits, at most `waitMs`, until no network task runs; false when one still
    // does. A scheduler without a pool of its own has nothing to wait for.
    virtual bool waitForNetworkTasks(int waitMs)
    {
        Q_UNUSED(waitMs);
        return true;
    }
    // Runs `task` once on the main thread after `seconds`; answers its id.
    virtual TimerId scheduleTimer(double seconds, Task task) = 0;
    // A cancelled timer never fires. Cancelling a fired or unknown id does nothing.
    virtual void cancelTimer(TimerId id) = 0;
    virtual bool isTimerPending(TimerId id) const = 0;

    static QJScheduler &shared();
    // The shared scheduler as an owning pointer, for holders that must outlive a
    // later setShared (a pending one-shot timer cancels where it was scheduled).
    static std::shared_ptr<QJScheduler> sharedPointer();
    // Installs `scheduler` as the shared one (tests); nullptr restores the default.
    static void setShared(std::shared_ptr<QJScheduler> scheduler);

protected:
    // Timer ids are unique across every scheduler of the process, so that an id
    // handed to the wrong scheduler can never cancel somebody else's timer.
    static TimerId nextTimerId();
};

// A one-shot timer slot that owns at most one pending timer: scheduling again
// replaces the earlier one, and the slot cancels its timer when destroyed.
class QJOneShotTimer
{
public:
    QJOneShotTimer() = default;
    ~QJOneShotTimer() { cancel(); }
    QJOneShotTimer(const QJOneShotTimer &) = delete;
    QJOneShotTimer &operator=(const QJOneShotTimer &) = delete;

    void schedule(double seconds, QJScheduler::Task task);
    void cancel();
    bool isPending() const;

private:
    std::weak_ptr<QJScheduler> m_scheduler;
    QJScheduler::TimerId m_id = 0;
};
