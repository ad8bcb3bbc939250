/*
 * Runs tasks only when a test drives it, keeping a virtual clock, a main queue, a deferred
 * background queue and timers ordered by due time, all under the one mutex in State. Each loop
 * takes one task out under the lock and runs it after releasing it, so a task may post, schedule
 * or cancel. advance drains the main queue, then fires the timers due by the target one at a time,
 * setting the clock to each one's due time before it runs and draining the main queue after each.
 * QJManualSchedulerScope swaps the shared scheduler in and restores the earlier one.
 */
#include "foundation/QJManualScheduler.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

struct QJManualScheduler::State
{
    // Tasks never run with the lock held: they post, schedule and cancel freely.
    mutable std::mutex mutex;
    std::deque<Task> mainQueue;
    std::deque<Task> background;
    // Keyed by (due time, scheduling sequence): ties fire in scheduling order.
    std::map<std::pair<double, quint64>, std::pair<TimerId, Task>> timers;
    // Reverse index from id to the key in timers, so cancelling or checking a timer needs no scan;
    // both maps gain and lose an entry together.
    std::map<TimerId, std::pair<double, quint64>> timerKeys;
    quint64 sequence = 0;
    double now = 0;
    bool deferBackground = false;

    template<typename Queue>
    int drain(Queue State::*queue)
    {
        int ran = 0;
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex);
                if ((this->*queue).empty())
                    return ran;
                task = std::move((this->*queue).front());
                (this->*queue).pop_front();
            }
            task();
            ++ran;
        }
    }
};

QJManualScheduler::QJManualScheduler()
    : m_state(std::make_unique<State>())
{
}

QJManualScheduler::~QJManualScheduler() = default;

void QJManualScheduler::postToMainQueue(Task task)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mainQueue.push_back(std::move(task));
}

void QJManualScheduler::runInBackground(Task task)
{
    {
        std::lock_guard lock(m_state->mutex);
        // The flag is read under the lock, but an inline task runs after the lock is released,
        // since it may post or schedule.
        if (m_state->deferBackground) {
            m_state->background.push_back(std::move(task));
            return;
        }
    }
    task();
}

QJScheduler::TimerId QJManualScheduler::scheduleTimer(double seconds, Task task)
{
    const TimerId id = nextTimerId();
    std::lock_guard lock(m_state->mutex);
    // A negative delay counts as 0: at now 2.5, scheduleTimer(-1) is due at 2.5; the sequence
    // number keeps two timers due at 2.5 distinct and in scheduling order.
    const std::pair<double, quint64> key{m_state->now + std::max(seconds, 0.0), m_state->sequence++};
    m_state->timers.emplace(key, std::make_pair(id, std::move(task)));
    m_state->timerKeys.emplace(id, key);
    return id;
}

void QJManualScheduler::cancelTimer(TimerId id)
{
    Task dropped; // destroyed after the lock is released: its captures may cancel timers too
    std::lock_guard lock(m_state->mutex);
    auto key = m_state->timerKeys.find(id);
    if (key == m_state->timerKeys.end())
        return;
    auto timer = m_state->timers.find(key->second);
    dropped = std::move(timer->second.second);
    m_state->timers.erase(timer);
    m_state->timerKeys.erase(key);
}

bool QJManualScheduler::isTimerPending(TimerId id) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->timerKeys.count(id) != 0;
}

int QJManualScheduler::runMainQueue()
{
    return m_state->drain(&State::mainQueue);
}

int QJManualScheduler::advance(double seconds)
{
    runMainQueue();
    double target;
    {
        std::lock_guard lock(m_state->mutex);
        target = m_state->now + std::max(seconds, 0.0);
    }
    int fired = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(m_state->mutex);
            auto first = m_state->timers.begin();
            // begin() is read again each turn, so a timer scheduled by a fired task is picked up
            // when due at or before target; at now 0, advance(5) fires a timer due at 5 but leaves
            // one due at 5.1 pending.
            if (first == m_state->timers.end() || first->first.first > target)
                break;
            // Set before the task runs, so a timer it schedules counts from this due time, not
            // from the start of the advance.
            m_state->now = first->first.first;
            task = std::move(first->second.second);
            m_state->timerKeys.erase(first->second.first);
            m_state->timers.erase(first);
        }
        task();
        ++fired;
        runMainQueue();
    }
    std::lock_guard lock(m_state->mutex);
    // The clock ends at target even when no timer fired.
    m_state->now = target;
    return fired;
}

double QJManualScheduler::now() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->now;
}

int QJManualScheduler::pendingTimerCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->timers.size());
}

void QJManualScheduler::deferBackground(bool defer)
{
    std::lock_guard lock(m_state->mutex);
    m_state->deferBackground = defer;
}

int QJManualScheduler::runBackground()
{
    return m_state->drain(&State::background);
}

QJManualSchedulerScope::QJManualSchedulerScope()
    : m_previous(QJScheduler::sharedPointer())
    , m_scheduler(std::make_shared<QJManualScheduler>())
{
    // m_previous was read before this call, so the destructor puts back whatever was shared before
    // the scope began.
    QJScheduler::setShared(m_scheduler);
}

QJManualSchedulerScope::~QJManualSchedulerScope()
{
    QJScheduler::setShared(std::move(m_previous));
}
