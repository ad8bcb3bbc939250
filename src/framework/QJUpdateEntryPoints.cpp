/*
 * Runs update checks and installs of the library's blocks and, on request, the plug-in, and
 * reports through the caller's callbacks. UpdateSession sets the shared update settings and
 * library actions, and routes scheduler log lines and updater progress to the callbacks until it
 * is destroyed. The work runs asynchronously: each step is started on the shared scheduler, and
 * waitUntil spins a local event loop until it ends. A check reads each updater's last outcome; an
 * install records each block's build before installing, reloads the library, and compares builds
 * afterwards. Both answer 0 when everything succeeded and 3 otherwise; an install answers 2 for an
 * unknown uid.
 */
#include "framework/QJUpdateEntryPoints.h"

#include "framework/QJEntryPointSupport.h"
#include "framework/QJEntryPoints.h"
#include "kit/QJSlice.h"
#include "kit/library/QJLibraryActions.h"
#include "kit/library/QJLibraryLock.h"
#include "kit/library/QJSlicesController.h"
#include "page/QJUpdateLibraryActions.h"
#include "page/QJUpdateScheduler.h"
#include "kit/update/QJUpdateSettings.h"
#include "kit/update/QJUpdater.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace {

// Returned when a feed, the plug-in check or an install did not succeed.
constexpr int problems = 3;

// Sets the session's settings and sinks, hands the caller the lines it asked
// for, and puts the sinks back after.
class UpdateSession
{
public:
    // A null `calls` leaves every callback empty, so no sink is set below. The settings and
    // library actions set here outlast the session; only the sinks are reset by the destructor.
    UpdateSession(int allowHttp, const QJCairnsKitUpdateCalls *calls) : m_calls(calls ? *calls : QJCairnsKitUpdateCalls{})
    {
        QJEntryPointSupport::finishLoading();
        QJUpdateSettings settings = QJUpdateSettings::shared();
        settings.allowPlainHttp = allowHttp != 0;
        QJUpdateSettings::setShared(settings);
        QJLibraryActions::setShared(std::make_shared<QJUpdateLibraryActions>());
        // The callbacks get UTF-8 whose pointer lives only for the call, since the QByteArray from
        // toUtf8() ends with the statement.
        if (const auto line = m_calls.logLine)
            QJUpdateScheduler::setLineSink([line](const QString &text) { line(text.toUtf8().constData()); });
        if (const auto progress = m_calls.progress) {
            QJUpdater::setProgressSink([progress](const QString &bundlePath, qint64 received, qint64 total) {
                const auto slice = QJSlice::sliceWithPath(bundlePath);
                // A bundle whose slice is unknown is named by its file name instead of its title.
                const QString title = slice ? slice->title() : QFileInfo(bundlePath).fileName();
                progress(title.toUtf8().constData(), received, total);
            });
        }
    }
    ~UpdateSession()
    {
        QJUpdateScheduler::setLineSink({});
        QJUpdater::setProgressSink({});
    }

    // Runs the event loop until `done` answers true.
    static void waitUntil(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer poll;
        // Each 20 ms tick rechecks `done`, whose state changes as the scheduler's queued work runs
        // inside loop.exec().
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(20);
        // When `done` already holds, the loop is never entered, so there is no wait for a first
        // tick.
        if (!done())
            loop.exec();
    }

    void result(const std::shared_ptr<QJSlice> &slice, const QString &news) const
    {
        // One tab-separated line "uid, title, news", e.g. news "1.2 (12) -> 1.3 (13)".
        if (m_calls.result)
            m_calls.result(QStringLiteral("%1\t%2\t%3").arg(slice->uid(), slice->title(), news).toUtf8().constData());
    }

    void problem(const QString &text) const
    {
        if (m_calls.problem)
            m_calls.problem(text.toUtf8().constData());
    }

    void problem(const std::shared_ptr<QJSlice> &slice, const QString &text) const
    {
        // E.g. title "Gallery", uid "x.y" and text "timeout" give: block "Gallery" (x.y): timeout.
        problem(QStringLiteral("block \"%1\" (%2): %3").arg(slice->title(), slice->uid(), text));
    }

private:
    QJCairnsKitUpdateCalls m_calls;
};

// "1.2 (12)", or "(12)" for a bundle that shows no version.
QString versionText(const QString &shown, const QString &build)
{
    // An empty build still gives "()".
    return (shown.isEmpty() ? QString() : shown + QLatin1Char(' ')) + QStringLiteral("(%1)").arg(build);
}

QString installedVersion(const QJSlice &slice)
{
    return versionText(slice.version(), slice.buildNumber());
}

QJUpdater::Outcome outcomeOf(const QJSlice &slice)
{
    const auto updater = QJUpdater::updaterForBundle(slice.path());
    return updater ? updater->lastOutcome() : QJUpdater::Outcome{};
}

// Waits for the check a dropped (busy) updater may still be running, so that
// its outcome is there to report.
void waitForUpdaters(const QList<std::shared_ptr<QJSlice>> &slices)
{
    UpdateSession::waitUntil([&] {
        for (const auto &slice : slices) {
            const auto updater = QJUpdater::updaterForBundle(slice->path());
            // A slice with no updater counts as finished.
            if (updater && updater->updateInProgress())
                return false;
        }
        return true;
    });
}

// The plug-in's check (and install); false, with its line, when it could not
// be done. A plug-in without a feed is never checked, and says so.
bool checkPlugin(const UpdateSession &session)
{
    // A missing feed is told but counts as success, so it never makes the answer 3.
    if (QJUpdateSettings::shared().pluginFeedURL.isEmpty()) {
        session.problem(QStringLiteral("the plug-in names no update feed; it is not checked"));
        return true;
    }
    const auto schedule = QJUpdateScheduler::shared();
    schedule->updatePluginInBackground();
    // A null updater ends the wait at once and reports no problem.
    const auto updater = schedule->pluginUpdater();
    UpdateSession::waitUntil([&] { return !updater || !updater->updateInProgress(); });
    const QString problem = updater ? updater->lastOutcome().problem : QString();
    if (!problem.isEmpty())
        session.problem(QStringLiteral("the plug-in: ") + problem);
    return problem.isEmpty();
}

// Checks every block the schedule checks (those with a feed and a build) and
// answers them, in library order.
QList<std::shared_ptr<QJSlice>> checkBlocks()
{
    QList<std::shared_ptr<QJSlice>> checked;
    {
        const auto list = QJSlicesController::sharedLibController();
        QJLibraryLock lock;
        for (const auto &item : list->arrangedObjects()) {
            if (!item->feedURL().isEmpty() && !item->buildNumber().isEmpty())
                checked << item;
        }
    }
    const auto schedule = QJUpdateScheduler::shared();
    schedule->checkSlices(true);
    // The scheduler finishing does not mean each updater has; waitForUpdaters covers those still
    // busy.
    UpdateSession::waitUntil([&] { return !schedule->checking(); });
    waitForUpdaters(checked);
    return checked;
}

// Tells each checked block's news or problem; false when a feed failed.
bool reportChecks(const UpdateSession &session, const QList<std::shared_ptr<QJSlice>> &checked)
{
    bool allRead = true;
    for (const auto &slice : checked) {
        const QJUpdater::Outcome outcome = outcomeOf(*slice);
        // A problem is told instead of a found update; a block with neither is not reported.
        if (!outcome.problem.isEmpty()) {
            session.problem(slice, outcome.problem);
            allRead = false;
        } else if (outcome.found) {
            session.result(slice, installedVersion(*slice) + QStringLiteral(" -> ")
                                      + versionText(outcome.found->shortVersionString, outcome.found->version));
        }
    }
    return allRead;
}

} // namespace

QJ_EXPORT int QJCairnsKitUpdateCheck(int plugin, int allowHttp, const QJCairnsKitUpdateCalls *calls)
{
    const UpdateSession session(allowHttp, calls);
    bool allRead = !plugin || checkPlugin(session);
    // reportChecks comes first in the `&&`, so blocks are checked and reported even when the
    // plug-in check failed.
    allRead = reportChecks(session, checkBlocks()) && allRead;
    return allRead ? 0 : problems;
}

QJ_EXPORT int QJCairnsKitUpdateInstall(const char *const *uids, int count, int all, int plugin, int allowHttp,
                                       const QJCairnsKitUpdateCalls *calls, char **error)
{
    // Only the unknown-uid failure sets *error; every other failure goes through the problem
    // callback.
    if (error)
        *error = nullptr;
    const UpdateSession session(allowHttp, calls);
    const auto schedule = QJUpdateScheduler::shared();
    QList<std::shared_ptr<QJSlice>> wanted;
    // Every uid is resolved before any check or install, so one unknown uid ends the call with 2
    // and nothing installed, though the session's settings are already set.
    for (int i = 0; i < count; ++i) {
        const QString uid = QString::fromUtf8(uids[i]);
        const auto slice = QJSlicesController::itemForUid(uid);
        if (!slice) {
            QJEntryPointSupport::fail(error, QStringLiteral("no block with the uid '%1' in the library").arg(uid));
            return 2;
        }
        wanted << slice;
    }
    bool allDone = !plugin || checkPlugin(session);
    if (all) {
        // Only the blocks the check found an update for are installed; a feed
        // that could not be read is told here, once.
        const QList<std::shared_ptr<QJSlice>> checked = checkBlocks();
        for (const auto &slice : checked) {
            const QJUpdater::Outcome outcome = outcomeOf(*slice);
            if (!outcome.problem.isEmpty()) {
                session.problem(slice, outcome.problem);
                allDone = false;
            } else if (outcome.found && !wanted.contains(slice)) {
                wanted << slice;
            }
        }
    }
    // What each block was before, read before any install reloads the library.
    QHash<QString, std::pair<QString, QString>> before;
    // Keyed by uid because the reload below gives new slice objects; the version text is the
    // "from" side of the result.
    for (const auto &slice : wanted)
        before.insert(slice->uid(), {slice->buildNumber(), installedVersion(*slice)});
    if (all) {
        // With `all`, the scheduler installs what the check found in one run, and the per-block
        // loop below installs nothing.
        schedule->installSlices();
        UpdateSession::waitUntil([&] { return !schedule->installing(); });
    }
    for (const auto &slice : wanted) {
        // Without `all`, each named block with a feed is installed in turn, the next only after
        // the last finished; one without a feed is reported below.
        if (all || slice->feedURL().isEmpty())
            continue;
        schedule->installSlice(slice);
        UpdateSession::waitUntil([&] { return !schedule->installing(); });
    }
    waitForUpdaters(wanted);
    // The install's own reload is posted and may not have run yet: these
    // lookups read the bundles as they are now.
    QJSlice::reload();
    QJSlicesController::reload();
    for (const auto &slice : wanted) {
        const auto [build, version] = before.value(slice->uid());
        const auto now = QJSlicesController::itemForUid(slice->uid());
        const QJUpdater::Outcome outcome = outcomeOf(*slice);
        // A changed build means an install happened, whatever the outcome says: build 12 before
        // and 13 now reports "1.2 (12) -> 1.3 (13)".
        if (now && now->buildNumber() != build) {
            session.result(now, version + QStringLiteral(" -> ") + installedVersion(*now));
            continue;
        }
        // Tried in order: no feed, the updater's problem, then an update found but the build
        // unchanged.
        const QString problem = slice->feedURL().isEmpty() ? QStringLiteral("it names no update feed")
                                : !outcome.problem.isEmpty() ? outcome.problem
                                : outcome.found             ? QStringLiteral("the update found was not installed")
                                                            : QString();
        // Only the last branch gives a null text, so a block with no feed problem and nothing
        // found counts as up to date, not as a failure.
        if (problem.isNull()) {
            session.result(slice, QStringLiteral("already up to date"));
            continue;
        }
        session.problem(slice, problem);
        allDone = false;
    }
    return allDone ? 0 : problems;
}
