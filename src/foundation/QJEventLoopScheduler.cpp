#include "foundation/QJEventLoopScheduler.h"

#include "foundation/QJLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

struct QJEventLoopScheduler::State
{
    std::mutex mutex; // guards `pending` only; never held while a task runs
    // A timer is pending while its task is here; cancelling takes it out, and the
    // QTimer that fires later finds nothing to run.
    std::map<TimerId, Task> pending;

    Task take(TimerId id)
    {
        std::lock_guard lock(mutex);
        auto found = pending.find(id);
        if (found == pending.end())
            return {};
        Task task = std::move(found->second);
        pending.erase(found);
        return task;
    }
};

namespace {

bool isMainThread(const QCoreApplication *app)
{
    return QThread::currentThread() == app->thread();
}

void startTimer(QCoreApplication *app, double seconds, std::function<void()> fire)
{
    const double milliseconds = std::ceil(std::max(seconds, 0.0) * 1000.0);
    const int interval = milliseconds > double(std::numeric_limits<int>::max())
        ? std::numeric_limits<int>::max()
        : int(milliseconds);
    QTimer::singleShot(interval, Qt::PreciseTimer, app, std::move(fire));
}

} // namespace

QJEventLoopScheduler::QJEventLoopScheduler()
    : m_state(std::make_shared<State>())
{
}

QJEventLoopScheduler::~QJEventLoopScheduler() = default;

void QJEventLoopScheduler::postToMainQueue(Task task)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        QJLog::log("postToMainQueue", QStringLiteral("no application event loop; the task is dropped"));
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

void QJEventLoopScheduler::runInBackground(Task task)
{
    QThreadPool::globalInstance()->start(std::move(task));
}

QJScheduler::TimerId QJEventLoopScheduler::scheduleTimer(double seconds, Task task)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        QJLog::log("scheduleTimer", QStringLiteral("no application event loop; the timer is dropped"));
        return 0;
    }
    const TimerId id = nextTimerId();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.emplace(id, std::move(task));
    }
    auto fire = [weakState = std::weak_ptr<State>(m_state), id] {
        std::shared_ptr<State> state = weakState.lock();
        if (!state)
            return;
        if (Task due = state->take(id))
            due();
    };
    // QTimers belong to the main thread; from another thread the timer is started
    // there, and the delay counts from then.
    if (isMainThread(app))
        startTimer(app, seconds, std::move(fire));
    else
        postToMainQueue([app, seconds, fire = std::move(fire)] { startTimer(app, seconds, fire); });
    return id;
}

void QJEventLoopScheduler::cancelTimer(TimerId id)
{
    m_state->take(id);
}

bool QJEventLoopScheduler::isTimerPending(TimerId id) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pending.count(id) != 0;
}
