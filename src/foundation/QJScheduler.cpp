/*
 * Keeps the process-wide scheduler in a replaceable shared holder and gives each QJOneShotTimer a
 * slot for one pending id. The slot keeps only a weak pointer to the scheduler it scheduled on. So
 * cancel and isPending reach that scheduler even after setShared, and do nothing once it is gone.
 */
#include "foundation/QJScheduler.h"

#include "foundation/QJEventLoopScheduler.h"
#include "foundation/QJReplaceableShared.h"

#include <atomic>

namespace {

using SharedScheduler = QJReplaceableShared<QJScheduler, QJEventLoopScheduler>;

} // namespace

std::shared_ptr<QJScheduler> QJScheduler::sharedPointer()
{
    return SharedScheduler::get();
}

QJScheduler &QJScheduler::shared()
{
    return *sharedPointer();
}

void QJScheduler::setShared(std::shared_ptr<QJScheduler> scheduler)
{
    SharedScheduler::set(std::move(scheduler));
}

QJScheduler::TimerId QJScheduler::nextTimerId()
{
    static std::atomic<TimerId> counter{0};
    // Pre-increment makes the first id 1, so 0 stays free to mean no timer.
    return ++counter;
}

void QJOneShotTimer::schedule(double seconds, QJScheduler::Task task)
{
    cancel();
    std::shared_ptr<QJScheduler> scheduler = QJScheduler::sharedPointer();
    m_scheduler = scheduler;
    // The slot cancels its timer when destroyed, so `this` is alive whenever the
    // timer fires.
    m_id = scheduler->scheduleTimer(seconds, [this, task = std::move(task)] {
        // The id is cleared before the task runs, so a task that schedules this slot again keeps
        // its new id.
        m_id = 0;
        task();
    });
}

void QJOneShotTimer::cancel()
{
    if (m_id == 0)
        return;
    if (std::shared_ptr<QJScheduler> scheduler = m_scheduler.lock())
        scheduler->cancelTimer(m_id);
    m_id = 0;
}

bool QJOneShotTimer::isPending() const
{
    if (m_id == 0)
        return false;
    std::shared_ptr<QJScheduler> scheduler = m_scheduler.lock();
    return scheduler && scheduler->isTimerPending(m_id);
}
