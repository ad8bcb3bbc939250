#pragma once

#include "foundation/QJScheduler.h"

// The real scheduler: the main queue is the Qt event loop of the application's
// thread, background work runs on QThreadPool::globalInstance(), and timers wait
// in one table behind a single QTimer on the main thread.
class QJEventLoopScheduler : public QJScheduler
{
public:
    QJEventLoopScheduler();
    ~QJEventLoopScheduler() override;

    void postToMainQueue(Task task) override;
    void runInBackground(Task task) override;
    // At most four low-priority threads, made on first use and kept.
    void runNetworkTask(Task task) override;
    bool waitForNetworkTasks(int waitMs) override;
    TimerId scheduleTimer(double seconds, Task task) override;
    void cancelTimer(TimerId id) override;
    bool isTimerPending(TimerId id) const override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
