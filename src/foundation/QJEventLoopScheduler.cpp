#include "foundation/QJEventLoopScheduler.h"

#include "foundation/QJLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

// Every pending timer waits in one table, ordered by when it is due, and one
// QTimer on the main thread is set for the earliest. A page of thousands of
// blocks schedules a timer for each; a QTimer each would cost an object and an
// event-loop registration apiece, and a cancelled one would stay registered
// until its time came. Here cancelling takes the timer out at once.
struct QJEventLoopScheduler::State
{
    using Clock = std::chrono::steady_clock;
    using DueOrder = std::multimap<Clock::time_point, TimerId>; // equal times keep scheduling order

    struct Entry
    {
        Task task;
        DueOrder::iterator due;
    };

    std::mutex mutex; // guards the tables and armedFor; never held while a task runs
    std::map<TimerId, Entry> pending;
    DueOrder dueOrder;
    std::optional<Clock::time_point> armedFor;
    QTimer *timer = nullptr; // main thread only; made at the first timer

    ~State()
    {
        if (timer)
            timer->deleteLater();
    }

    Task take(TimerId id)
    {
        std::lock_guard lock(mutex);
        auto found = pending.find(id);
        if (found == pending.end())
            return {};
        Task task = std::move(found->second.task);
        dueOrder.erase(found->second.due);
        pending.erase(found);
        return task;
    }

    // Sets the QTimer for the earliest timer, unless it is set for that time
    // already. Main thread only.
    static void arm(const std::shared_ptr<State> &state, QCoreApplication *app);
    // Runs every timer that is due, in due order, then sets the QTimer again.
    static void fireDue(const std::weak_ptr<State> &weakState, QCoreApplication *app);

    // The earliest timer that is due now, taken out; none when none is.
    Task takeDue()
    {
        std::lock_guard lock(mutex);
        if (dueOrder.empty() || dueOrder.begin()->first > Clock::now())
            return {};
        const TimerId id = dueOrder.begin()->second;
        auto found = pending.find(id);
        Task task = std::move(found->second.task);
        dueOrder.erase(dueOrder.begin());
        pending.erase(found);
        return task;
    }
};

namespace {

bool isMainThread(const QCoreApplication *app)
{
    return QThread::currentThread() == app->thread();
}

} // namespace

void QJEventLoopScheduler::State::fireDue(const std::weak_ptr<State> &weakState, QCoreApplication *app)
{
    for (;;) {
        std::shared_ptr<State> state = weakState.lock();
        if (!state)
            return;
        {
            std::lock_guard lock(state->mutex);
            state->armedFor.reset();
        }
        // Run without holding the state: a task may drop the last scheduler.
        Task due = state->takeDue();
        if (!due) {
            arm(state, app);
            return;
        }
        state.reset();
        due();
    }
}

void QJEventLoopScheduler::State::arm(const std::shared_ptr<State> &state, QCoreApplication *app)
{
    Clock::time_point first;
    {
        std::lock_guard lock(state->mutex);
        if (state->dueOrder.empty())
            return; // a timer set for a cancelled one fires, finds nothing and stops
        first = state->dueOrder.begin()->first;
        if (state->armedFor && *state->armedFor <= first)
            return;
        state->armedFor = first;
    }
    if (!state->timer) {
        state->timer = new QTimer(app);
        state->timer->setSingleShot(true);
        state->timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(state->timer, &QTimer::timeout, app,
                         [weakState = std::weak_ptr<State>(state), app] { fireDue(weakState, app); });
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
    state->timer->start(int(std::clamp<qint64>(wait, 0, std::numeric_limits<int>::max())));
}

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
    // Qt keeps a reference to the queued call on the posting thread until
    // invokeMethod returns, and the main thread may have run the call and
    // dropped its own by then: the call would then be destroyed here, with
    // what the task holds (a page element must die on the main thread). The
    // task is therefore taken out of the call and destroyed as it runs.
    QMetaObject::invokeMethod(
        app,
        [task = std::move(task)]() mutable {
            const Task run = std::move(task);
            run();
        },
        Qt::QueuedConnection);
}

void QJEventLoopScheduler::runInBackground(Task task)
{
    QThreadPool::globalInstance()->start(std::move(task));
}

namespace {

QThreadPool &networkPool()
{
    static QThreadPool *const pool = [] {
        // Kept: a task that outlives the wait at the program's end may still run.
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

} // namespace

void QJEventLoopScheduler::runNetworkTask(Task task)
{
    networkPool().start(std::move(task));
}

bool QJEventLoopScheduler::waitForNetworkTasks(int waitMs)
{
    return networkPool().waitForDone(waitMs);
}

QJScheduler::TimerId QJEventLoopScheduler::scheduleTimer(double seconds, Task task)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        QJLog::log("scheduleTimer", QStringLiteral("no application event loop; the timer is dropped"));
        return 0;
    }
    const double milliseconds = std::ceil(std::max(seconds, 0.0) * 1000.0);
    const auto delay = std::chrono::milliseconds(
        qint64(std::min(milliseconds, double(std::numeric_limits<int>::max()))));
    const TimerId id = nextTimerId();
    {
        std::lock_guard lock(m_state->mutex);
        const auto due = m_state->dueOrder.emplace(State::Clock::now() + delay, id);
        m_state->pending.emplace(id, State::Entry{std::move(task), due});
    }
    // The QTimer belongs to the main thread; from another thread it is set there.
    if (isMainThread(app))
        State::arm(m_state, app);
    else
        postToMainQueue([weakState = std::weak_ptr<State>(m_state), app] {
            if (const auto state = weakState.lock())
                State::arm(state, app);
        });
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
