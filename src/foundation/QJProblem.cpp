/*
 * Hands each reported problem to every live capture and then writes it to the log, while each
 * capture also listens to the log through a sink. Before logging, a report records its line as
 * claimed in each capture, so that sink drops the line instead of adding it again as a Log
 * problem. A capture's State is shared with a process-wide registry, and locks are taken registry
 * first, then the capture's own.
 */
#include "foundation/QJProblem.h"

#include "foundation/QJLog.h"

#include <mutex>
#include <vector>

struct QJProblemCapture::State
{
    mutable std::mutex mutex;
    QList<QJProblem> problems;
    // Log lines of problems reported but not yet seen by the log sink.
    QStringList claimed;
    QJLog::SinkId sink = 0;
};

namespace {

struct CaptureRegistry
{
    std::mutex mutex; // taken before a capture's own
    std::vector<std::shared_ptr<QJProblemCapture::State>> captures;
};

// Never released, like the log's sinks, so that a report during static
// destruction stays safe.
CaptureRegistry &registry()
{
    static auto *instance = new CaptureRegistry;
    return *instance;
}

} // namespace

void QJProblem::report(const char *operation, QJProblem problem)
{
    problem.text = QJLog::formatLine(operation, problem.text);
    {
        CaptureRegistry &r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto &state : r.captures) {
            std::lock_guard stateLock(state->mutex);
            state->problems.append(problem);
            state->claimed.append(problem.text);
        }
    }
    // Logged only after every capture holds the claim, so each sink finds and removes this line.
    QJLog::line(problem.text);
}

QJProblemCapture::QJProblemCapture()
    : m_state(std::make_shared<State>())
{
    // The weak pointer lets a line logged after the capture is gone find no State and be ignored.
    m_state->sink = QJLog::addSink([state = std::weak_ptr<State>(m_state)](const QString &line) {
        const auto kept = state.lock();
        if (!kept)
            return;
        std::lock_guard lock(kept->mutex);
        // removeOne clears a single claim, so two identical reports each suppress one line.
        if (kept->claimed.removeOne(line))
            return;
        QJProblem problem;
        problem.text = line;
        kept->problems.append(problem);
    });
    CaptureRegistry &r = registry();
    std::lock_guard lock(r.mutex);
    r.captures.push_back(m_state);
}

QJProblemCapture::~QJProblemCapture()
{
    {
        CaptureRegistry &r = registry();
        std::lock_guard lock(r.mutex);
        std::erase(r.captures, m_state);
    }
    QJLog::removeSink(m_state->sink);
}

QList<QJProblem> QJProblemCapture::problems() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->problems;
}

QList<QJProblem> QJProblemCapture::distinct() const
{
    QList<QJProblem> found;
    for (const QJProblem &problem : problems()) {
        if (!found.contains(problem))
            found.append(problem);
    }
    return found;
}
