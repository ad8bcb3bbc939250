#include "foundation/QJScheduler.h"

#include "foundation/QJEventLoopScheduler.h"

#include <atomic>
#include <mutex>

namespace {

struct SharedScheduler
{
    std::mutex mutex;
    std::shared_ptr<QJScheduler> installed;
    std::shared_ptr<QJScheduler> fallback; // the event-loop one, made on first use
};

// Class-wide state, never released: work may still be posted during shutdown.
SharedScheduler &sharedScheduler()
{
    static auto *instance = new SharedScheduler;
    return *instance;
}

} // namespace

std::shared_ptr<QJScheduler> QJScheduler::sharedPointer()
{
    SharedScheduler &s = sharedScheduler();
    std::lock_guard lock(s.mutex);
    if (s.installed)
        return s.installed;
    if (!s.fallback)
        s.fallback = std::make_shared<QJEventLoopScheduler>();
    return s.fallback;
}

QJScheduler &QJScheduler::shared()
{
    return *sharedPointer();
}

void QJScheduler::setShared(std::shared_ptr<QJScheduler> scheduler)
{
    SharedScheduler &s = sharedScheduler();
    std::lock_guard lock(s.mutex);
    s.installed = std::move(scheduler);
}

QJScheduler::TimerId QJScheduler::nextTimerId()
{
    static std::atomic<TimerId> counter{0};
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
