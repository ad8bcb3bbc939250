#pragma once

#include "foundation/QJScheduler.h"

// The scheduler tests drive: nothing runs until the test calls runMainQueue() or
// advance(). Background work runs inline when posted, unless deferBackground() is
// set, in which case it waits for runBackground().
class QJManualScheduler : public QJScheduler
{
public:
    QJManualScheduler();
    ~QJManualScheduler() override;

    void postToMainQueue(Task task) override;
    void runInBackground(Task task) override;
    TimerId scheduleTimer(double seconds, Task task) override;
    void cancelTimer(TimerId id) override;
    bool isTimerPending(TimerId id) const override;

    // Runs queued main-queue tasks, including those they post, until none is left;
    // answers how many ran.
    int runMainQueue();
    // Runs the queued main-queue work, then moves the clock on by `seconds`, firing
    // due timers in due-time order (ties in scheduling order), each followed by the
    // main-queue work it posted; a timer scheduled meanwhile fires too when it falls
    // due within the span. Answers how many timers fired.
    int advance(double seconds);
    double now() const;
    int pendingTimerCount() const;

    void deferBackground(bool defer);
    int runBackground();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Installs a manual scheduler as the shared one for a scope (tests), then puts the
// earlier one back.
class QJManualSchedulerScope
{
public:
    QJManualSchedulerScope();
    ~QJManualSchedulerScope();
    QJManualScheduler &operator*() { return *m_scheduler; }
    QJManualScheduler *operator->() { return m_scheduler.get(); }

private:
    std::shared_ptr<QJScheduler> m_previous;
    std::shared_ptr<QJManualScheduler> m_scheduler;
};
