/*
 * Runs update checks and installs for the plug-in and for each library slice that has a feed,
 * using one updater at a time per queue. Each step is spaced by stepDelay through m_checkTimer or
 * m_installTimer. checkSlice takes uids from m_checkQueue and only fetches update information.
 * updateDidFindNewVersion moves a uid into m_installQueue, which installSlice empties by
 * installing. As each updater's delegate, the scheduler tells callbacks apart by comparing the
 * updater with m_pluginUpdater, m_checkUpdater and m_installUpdater, then schedules the next step.
 * m_lock guards queues, flags and slots and is released around calls into updaters; posted lambdas
 * test the shared m_alive flag before touching members.
 */
#include "page/QJUpdateScheduler.h"

#include "foundation/QJLog.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJSlice.h"
#include "kit/library/QJLibraryLock.h"
#include "kit/library/QJSlicesController.h"
#include "kit/update/QJInstallQueue.h"
#include "kit/update/QJUpdateSettings.h"
#include "kit/update/QJUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

namespace {

// This is the delay given to each timer before the next check or install step runs.
constexpr double stepDelay = 0.25;
// A busy updater is waited for this many times before it is dropped.
constexpr int maxRetries = 9;
// An unforced check is skipped when the last one stored in the defaults is less than this many
// seconds old.
constexpr qint64 secondsPerDay = 86400;
// This number is appended to every slice feed address as CairnAPIVersion.
constexpr int apiVersion = 6;

// Guards the slot returned by installed(), in both shared and setShared.
std::mutex sharedLock;

std::shared_ptr<QJUpdateScheduler> &installed()
{
    static std::shared_ptr<QJUpdateScheduler> scheduler;
    // The block types read the install queue through the kit: from the first
    // time a shared scheduler is asked for or set, it answers for the queue.
    static std::once_flag answering;
    // The reader calls shared() each time it runs, so the queue is always read from the scheduler
    // installed at that moment.
    std::call_once(answering,
                   [] { QJInstallQueue::setReader([] { return QJUpdateScheduler::shared()->slicesToBeInstalled(); }); });
    return scheduler;
}

} // namespace

// A null source falls back to QJUpdater::updaterForBundle.
QJUpdateScheduler::QJUpdateScheduler(UpdaterSource source)
    : m_source(source ? std::move(source) : UpdaterSource(&QJUpdater::updaterForBundle))
{
}

QJUpdateScheduler::~QJUpdateScheduler()
{
    *m_alive = false;
}

// Creates a default scheduler the first time one is asked for, unless setShared has already
// installed one.
std::shared_ptr<QJUpdateScheduler> QJUpdateScheduler::shared()
{
    std::lock_guard lock(sharedLock);
    if (!installed())
        installed() = std::make_shared<QJUpdateScheduler>();
    return installed();
}

void QJUpdateScheduler::setShared(std::shared_ptr<QJUpdateScheduler> scheduler)
{
    // dropped is declared before the guard, so the old scheduler is destroyed after sharedLock is
    // released, and its destructor never runs under that lock.
    std::shared_ptr<QJUpdateScheduler> dropped;
    std::lock_guard lock(sharedLock);
    dropped.swap(installed());
    installed() = std::move(scheduler);
}

// Log lines --------------------------------------------------------------------

QString QJUpdateScheduler::separator()
{
    // This is a '+' followed by 37 dashes, 38 characters in all.
    return QLatin1Char('+') + QString(37, QLatin1Char('-'));
}

QString QJUpdateScheduler::message(const QString &text) const
{
    // Prefixes the text with "+ " and the update settings' label, for example "+ <label>: text".
    return QStringLiteral("+ ") + QJUpdateSettings::shared().label + QStringLiteral(": ") + text;
}

QString QJUpdateScheduler::failureLine() const
{
    const QString label = QJUpdateSettings::shared().label;
    return label + QStringLiteral(": Something went wrong. ") + label
           + QStringLiteral(" returned a nil updater. Moving to the next cairn.");
}

namespace {

// A leaf lock guarding the line sink.
std::mutex lineSinkLock;

QJUpdateScheduler::LineSink &lineSink()
{
    static QJUpdateScheduler::LineSink sink;
    return sink;
}

} // namespace

void QJUpdateScheduler::setLineSink(LineSink sink)
{
    std::lock_guard lock(lineSinkLock);
    lineSink() = std::move(sink);
}

// The sink is copied under lineSinkLock and called after release, so a sink may itself call
// setLineSink.
void QJUpdateScheduler::log(const QString &line) const
{
    LineSink sink;
    {
        std::lock_guard lock(lineSinkLock);
        sink = lineSink();
    }
    if (sink)
        sink(line);
    // The pages and their log views belong to the main thread.
    const QCoreApplication *application = QCoreApplication::instance();
    // Without an application the pages are logged to directly on the calling thread.
    if (application && QThread::currentThread() != application->thread())
        QJScheduler::shared().postToMainQueue([line] { QJCairnsKitPlugin::doDevLogOfAllPages(line); });
    else
        QJCairnsKitPlugin::doDevLogOfAllPages(line);
}

// Strips any run of single or double quotes from both ends, then adds the API version with '?' or
// '&'. For example, 'feed' becomes feed?CairnAPIVersion=6, and "feed?a=1" becomes
// feed?a=1&CairnAPIVersion=6.
QString QJUpdateScheduler::feedAddressWithVersion(const QString &feedURL)
{
    qsizetype begin = 0;
    qsizetype end = feedURL.size();
    const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    while (begin < end && isQuote(feedURL[begin]))
        ++begin;
    while (end > begin && isQuote(feedURL[end - 1]))
        --end;
    const QString trimmed = feedURL.mid(begin, end - begin);
    const QChar separator = trimmed.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return trimmed + separator + QStringLiteral("CairnAPIVersion=%1").arg(apiVersion);
}

// State ------------------------------------------------------------------------

std::shared_ptr<QJUpdater> QJUpdateScheduler::pluginUpdater()
{
    {
        std::lock_guard lock(m_lock);
        if (m_pluginUpdater)
            return m_pluginUpdater;
    }
    // The updater is made outside m_lock; if two callers race, the first one stored is kept and
    // the other is dropped.
    auto updater = m_source(QJCairnsKitPlugin::pluginBundlePath());
    std::lock_guard lock(m_lock);
    if (!m_pluginUpdater)
        m_pluginUpdater = std::move(updater);
    return m_pluginUpdater;
}

QStringList QJUpdateScheduler::slicesToBeChecked() const
{
    std::lock_guard lock(m_lock);
    return m_checkQueue;
}

QStringList QJUpdateScheduler::slicesToBeInstalled() const
{
    std::lock_guard lock(m_lock);
    return m_installQueue;
}

void QJUpdateScheduler::setSlicesToBeInstalled(const QStringList &uids)
{
    std::lock_guard lock(m_lock);
    m_installQueue = uids;
}

bool QJUpdateScheduler::checking() const
{
    std::lock_guard lock(m_lock);
    return m_checking;
}

bool QJUpdateScheduler::installing() const
{
    std::lock_guard lock(m_lock);
    return m_installing;
}

void QJUpdateScheduler::setPopoverList(const std::shared_ptr<LibController> &list)
{
    // Stored without m_lock, and held weakly: callbacks lock it and skip the list once it is gone.
    m_popoverList = list;
}

std::shared_ptr<QJSlice> QJUpdateScheduler::sliceFor(QJUpdater *updater) const
{
    std::lock_guard lock(m_lock);
    // Any updater other than the check updater, including the plug-in's, maps to m_installSlice,
    // which may be null.
    return updater == m_checkUpdater.get() ? m_checkSlice : m_installSlice;
}

// Plug-in ----------------------------------------------------------------------

void QJUpdateScheduler::updatePluginInBackground()
{
    {
        std::lock_guard lock(m_lock);
        // The flag is set before the updater is made, so a null updater is not retried for the
        // life of this scheduler.
        if (m_pluginCheckDone)
            return;
        m_pluginCheckDone = true;
    }
    log(QStringLiteral("\n"));
    log(QStringLiteral("\n"));
    log(separator());
    log(message(QStringLiteral("Checking for Cairns Plugin update.")));
    const auto updater = pluginUpdater();
    if (!updater)
        return;
    updater->setDelegate(this);
    updater->checkForUpdatesInBackground();
}

void QJUpdateScheduler::doPluginUpdate()
{
    // The check runs in the foreground; the forced slice check follows even when there is no
    // plug-in updater.
    if (const auto updater = pluginUpdater()) {
        updater->setDelegate(this);
        updater->checkForUpdates();
    }
    checkSlices(true);
}

QString QJUpdateScheduler::pluginFeedURLString() const
{
    // Every call writes this line to the log before returning the configured feed.
    QJLog::line(QStringLiteral("should not get the feed URL from the framework"));
    return QJUpdateSettings::shared().pluginFeedURL;
}

// Checks -----------------------------------------------------------------------

void QJUpdateScheduler::checkSlices(bool force)
{
    // The default is read before the update lock is taken and written after it
    // is released: nothing is called under it.
    const QVariant last = QJUserDefaults::standard().objectForKey(QLatin1String(lastCheckKey));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        std::lock_guard lock(m_lock);
        // An unforced call does nothing once this scheduler has already checked.
        if (!force && m_blockCheckDone)
            return;
        // Only a stored QDateTime counts; a missing value or another type means a check is due.
        // For example, an age of 3600 skips the check, while an age of -60 does not.
        if (!force && last.typeId() == QMetaType::QDateTime) {
            // A date in the future (a clock set back) counts as stale.
            const qint64 age = last.toDateTime().secsTo(now);
            if (age >= 0 && age < secondsPerDay)
                return;
        }
        m_blockCheckDone = true;
        m_checking = true;
    }
    // The time is recorded when the check starts, not when it finishes.
    QJUserDefaults::standard().setObject(QLatin1String(lastCheckKey), now);

    // The shared list is never changed once made (a reload replaces it), so a
    // copy of its items taken under the library lock is a safe snapshot.
    QList<LibController::Item> items;
    {
        const auto list = QJSlicesController::sharedLibController();
        QJLibraryLock lock;
        items = list->arrangedObjects();
    }
    QStringList uids;
    for (const auto &item : items) {
        // Items without both a feed URL and a build number are never checked.
        if (!item->feedURL().isEmpty() && !item->buildNumber().isEmpty())
            uids << item->uid();
    }
    // The uids are added on the main thread and start the timed steps there; the lambda does
    // nothing if the scheduler is gone.
    QJScheduler::shared().postToMainQueue([this, alive = m_alive, uids] {
        if (!*alive)
            return;
        {
            std::lock_guard lock(m_lock);
            m_checkQueue.append(uids);
        }
        setNeedsCheck();
    });
}

void QJUpdateScheduler::checkSlicesInBackground()
{
    // Lowers the worker thread's priority for the check and restores it afterwards.
    // QThread::setPriority does not accept InheritPriority, so Normal is used instead.
    QJScheduler::shared().runInBackground([this, alive = m_alive] {
        QThread *thread = QThread::currentThread();
        const QThread::Priority previous = thread->priority();
        thread->setPriority(QThread::LowestPriority);
        if (*alive)
            checkSlices(false);
        thread->setPriority(previous == QThread::InheritPriority ? QThread::NormalPriority : previous);
    });
}

void QJUpdateScheduler::setNeedsCheck()
{
    // A pending timer already leads to checkSlice, so no second one is scheduled.
    if (m_checkTimer.isPending())
        return;
    QJScheduler::shared().postToMainQueue([this, alive = m_alive] {
        if (*alive)
            setNeedsCheckStart();
    });
}

void QJUpdateScheduler::setNeedsCheckStart()
{
    m_checkTimer.schedule(stepDelay, [this] { checkSlice(); });
}

void QJUpdateScheduler::checkSlice()
{
    // Cancelling first lets a direct call replace a pending timer step.
    m_checkTimer.cancel();
    std::unique_lock lock(m_lock);
    if (!m_checkQueue.isEmpty()) {
        // While the previous check updater is still busy, the step is postponed; once waitedFor
        // gives up on it, the queue moves on.
        if (m_checkUpdater && waitedFor(lock, m_checkUpdater, m_checkRetries)) {
            lock.unlock();
            setNeedsCheck();
            return;
        }
        // takeLast makes the queue last-in first-out, so uids are checked in the reverse of the
        // order they were added.
        const QString uid = m_checkQueue.takeLast();
        // The slice is cleared before the unlock, so callbacks from the old updater no longer
        // match a check slice.
        m_checkSlice.reset();
        lock.unlock();
        const auto slice = QJSlicesController::itemForUid(uid);
        if (slice && !slice->feedURL().isEmpty()) {
            // The next step comes from updateDidFinish; only a missing slice, feed or updater
            // leads to scheduling it here.
            if (const auto updater = startUpdaterFor(slice, m_checkSlice, m_checkUpdater)) {
                updater->checkForUpdateInformation();
                return;
            }
        }
        setNeedsCheck();
        return;
    }
    // With the queue empty, the last updater must also finish, or be given up on, before
    // m_checking goes false.
    if (m_checkUpdater && waitedFor(lock, m_checkUpdater, m_checkRetries)) {
        lock.unlock();
        setNeedsCheck();
        return;
    }
    m_checkSlice.reset();
    m_checking = false;
}

bool QJUpdateScheduler::waitedFor(std::unique_lock<std::mutex> &lock, std::shared_ptr<QJUpdater> &updater, int &retries)
{
    // The updater is copied so that updateInProgress is called without m_lock held.
    const auto current = updater;
    lock.unlock();
    const bool busy = current->updateInProgress();
    lock.lock();
    // retries passes this test from 0 through 9, so a busy updater is waited for ten times before
    // the slot and counter are cleared.
    if (busy && retries <= maxRetries) {
        ++retries;
        return true;
    }
    retries = 0;
    updater.reset();
    return false;
}

std::shared_ptr<QJUpdater> QJUpdateScheduler::startUpdaterFor(const std::shared_ptr<QJSlice> &slice,
                                                              std::shared_ptr<QJSlice> &sliceSlot,
                                                              std::shared_ptr<QJUpdater> &updaterSlot)
{
    log(QStringLiteral("\n"));
    log(separator());
    log(message(slice->title()));
    // The updater is made without m_lock; the slots are then written even when it is null, so a
    // failed slice clears the old updater.
    const auto updater = m_source(slice->path());
    {
        std::lock_guard lock(m_lock);
        sliceSlot = slice;
        updaterSlot = updater;
    }
    if (!updater) {
        log(failureLine());
        return nullptr;
    }
    // The delegate is set after the slot is stored, so the first callback already matches its
    // slot.
    updater->setDelegate(this);
    return updater;
}

// Installs ---------------------------------------------------------------------

void QJUpdateScheduler::cancelCheckInFlight()
{
    std::shared_ptr<QJUpdater> updater;
    {
        std::lock_guard lock(m_lock);
        // After the swap, later callbacks from this updater match no check slot.
        updater.swap(m_checkUpdater);
        m_checkSlice.reset();
        m_checkRetries = 0;
    }
    if (updater && updater->updateInProgress())
        updater->cancel();
}

void QJUpdateScheduler::startInstallRun()
{
    {
        std::lock_guard lock(m_lock);
        // m_installing is set first, so any other install request made meanwhile returns at once.
        m_installing = true;
        // Installing takes over from checking: queued checks are dropped, the timer is cancelled
        // and any running check is cancelled.
        m_checkQueue.clear();
        m_checking = false;
    }
    m_checkTimer.cancel();
    cancelCheckInFlight();
}

void QJUpdateScheduler::installSlice(const std::shared_ptr<QJSlice> &slice)
{
    if (installing())
        return;
    // Checks are cancelled even when the slice turns out to be null or to have no feed.
    startInstallRun();
    const QString uid = slice ? slice->uid() : QString();
    if (!slice || slice->feedURL().isEmpty()) {
        std::lock_guard lock(m_lock);
        m_installing = false;
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_installQueue.append(uid);
        // m_installBudget counts remaining steps, and -1 means no limit. From -1 this gives 1;
        // setNeedsInstall lowers it to 0 as it schedules the step. The next call after the install
        // sees 0, resets it to -1 and ends the run.
        m_installBudget = m_installBudget == -1 ? 1 : m_installBudget + 1;
    }
    setNeedsInstall();
}

void QJUpdateScheduler::installSlices()
{
    if (installing())
        return;
    startInstallRun();
    {
        std::lock_guard lock(m_lock);
        // An unlimited budget lets the run empty the whole install queue.
        m_installBudget = -1;
    }
    setNeedsInstall();
}

void QJUpdateScheduler::setNeedsInstall()
{
    if (m_installTimer.isPending())
        return;
    std::unique_lock lock(m_lock);
    // A budget of 0 ends the run instead of scheduling another step.
    if (m_installBudget == 0) {
        m_installBudget = -1;
        m_installing = false;
        return;
    }
    if (m_installBudget > 0)
        --m_installBudget;
    lock.unlock();
    m_installTimer.schedule(stepDelay, [this] { installSlice(); });
}

void QJUpdateScheduler::installSlice()
{
    m_installTimer.cancel();
    std::unique_lock lock(m_lock);
    if (!m_installQueue.isEmpty()) {
        if (m_installUpdater && waitedFor(lock, m_installUpdater, m_installRetries)) {
            lock.unlock();
            setNeedsInstall();
            return;
        }
        // Last in, first out: the uid that installSlice(slice) appended last is the one installed
        // first.
        const QString uid = m_installQueue.takeLast();
        m_installSlice.reset();
        lock.unlock();
        log(message(QStringLiteral("Installing cairn with ID: '%1'").arg(uid)));
        const auto slice = QJSlicesController::itemForUid(uid);
        if (slice && !slice->feedURL().isEmpty()) {
            if (const auto updater = startUpdaterFor(slice, m_installSlice, m_installUpdater)) {
                // The next step comes from updateDidInstall or updateDidFinish.
                updater->checkForUpdatesInBackground();
                return;
            }
        } else {
            log(message(QStringLiteral("No feed URL. Moving on.")));
        }
        setNeedsInstall();
        return;
    }
    if (m_installUpdater && waitedFor(lock, m_installUpdater, m_installRetries)) {
        lock.unlock();
        setNeedsInstall();
        return;
    }
    // With the queue empty and no busy updater, the run ends; m_installBudget keeps its current
    // value.
    m_installRetries = 0;
    m_installing = false;
}

// Delegate ---------------------------------------------------------------------

QString QJUpdateScheduler::updateFeedURLString(QJUpdater *updater)
{
    bool isPlugin = false;
    {
        std::lock_guard lock(m_lock);
        isPlugin = m_pluginUpdater && updater == m_pluginUpdater.get();
    }
    if (isPlugin)
        return pluginFeedURLString();
    const auto slice = sliceFor(updater);
    const QString feed = slice ? slice->feedURL() : QString();
    // Returns an empty address when the updater's slice is missing or has no feed.
    if (feed.isEmpty())
        return QString();
    return feedAddressWithVersion(feed);
}

QString QJUpdateScheduler::relaunchPathForUpdate(QJUpdater *updater)
{
    std::lock_guard lock(m_lock);
    // Only the plug-in update relaunches, using the running executable's path.
    if (m_pluginUpdater && updater == m_pluginUpdater.get())
        return QCoreApplication::applicationFilePath();
    return QString();
}

void QJUpdateScheduler::updateFeedDidLoad(QJUpdater *, const QList<QJUpdateItem> &items)
{
    log(separator());
    log(message(QStringLiteral("Done reading appcast.")));
    for (const QJUpdateItem &item : items) {
        log(separator());
        log(message(QStringLiteral("Title: '%1'").arg(item.title)));
        log(message(QStringLiteral("Version: '%1'").arg(item.version)));
        log(message(QStringLiteral("Display Version: '%1'").arg(item.shortVersionString)));
        log(message(QStringLiteral("Date: '%1'").arg(item.pubDate)));
    }
}

void QJUpdateScheduler::updateDidFindNewVersion(QJUpdater *updater, const QJUpdateItem &)
{
    log(separator());
    log(message(QStringLiteral("Time to update!  Let's do this!.")));
    std::shared_ptr<QJSlice> slice;
    {
        std::lock_guard lock(m_lock);
        // Only the check updater's findings count, and only while its slice is still set.
        if (updater != m_checkUpdater.get() || !m_checkSlice)
            return;
        slice = m_checkSlice;
    }
    // The slice is marked outside m_lock, and its uid is queued for the next install run.
    slice->setNeedsUpdate(true);
    const QString uid = slice->uid();
    {
        std::lock_guard lock(m_lock);
        m_installQueue.append(uid);
    }
    // The popover list is held weakly; its matching item is marked only while the list still
    // exists.
    if (const auto list = m_popoverList.lock()) {
        if (const auto item = list->arrangedItemForUid(uid))
            item->setNeedsUpdate(true);
    }
}

void QJUpdateScheduler::updateDidFindNothing(QJUpdater *)
{
    log(separator());
    log(message(QStringLiteral("No update needed.")));
}

void QJUpdateScheduler::updateWillInstall(QJUpdater *, const QJUpdateItem &)
{
    log(separator());
    log(message(QStringLiteral("About to start installing.")));
}

void QJUpdateScheduler::updateDidInstall(QJUpdater *updater, const QJUpdateItem &)
{
    log(separator());
    log(message(QStringLiteral("Finished with installation.")));
    log(separator());
    std::shared_ptr<QJSlice> checked;
    std::shared_ptr<QJSlice> installed;
    {
        std::lock_guard lock(m_lock);
        // A plug-in install is only logged; the slice queues are untouched.
        if (m_pluginUpdater && updater == m_pluginUpdater.get())
            return;
        if (updater == m_checkUpdater.get() && m_checkSlice) {
            checked = m_checkSlice;
        } else if (updater == m_installUpdater.get() && m_installSlice) {
            installed = m_installSlice;
            // The slot is cleared so that the next step does not wait on a finished updater.
            m_installUpdater.reset();
        }
    }
    if (checked) {
        QJLog::line(QStringLiteral("the check updater shouldn't ever install, something went wrong"));
        checked->setNeedsUpdate(false);
        return;
    }
    if (!installed)
        return;
    installed->setNeedsUpdate(false);
    const QString uid = installed->uid();
    {
        std::lock_guard lock(m_lock);
        // removeAll drops every copy of the uid, including ones queued by repeated checks.
        m_installQueue.removeAll(uid);
    }
    setNeedsInstall();
    // Without an editor the library reload does nothing, so the definitions
    // read before the swap are dropped here first.
    QJScheduler::shared().postToMainQueue([this, alive = m_alive] {
        // These reloads run even after the scheduler is gone; only the popover reload needs it
        // alive.
        QJSlice::reload();
        QJSlicesController::reload();
        QJCairnsKitPlugin::reloadLibraryOfAllPages();
        if (!*alive)
            return;
        if (const auto list = m_popoverList.lock())
            QJCairnsKitPlugin::reloadLibController(*list);
    });
}

void QJUpdateScheduler::updateDidFinish(QJUpdater *updater)
{
    std::shared_ptr<QJSlice> installed;
    bool checked = false;
    {
        std::lock_guard lock(m_lock);
        if (updater == m_checkUpdater.get() && m_checkSlice)
            checked = true;
        else if (updater == m_installUpdater.get() && m_installSlice)
            installed = m_installSlice;
    }
    // A finished check moves on to the next queued uid.
    if (checked) {
        setNeedsCheck();
        return;
    }
    if (installed) {
        // A finished install clears the flag and moves on, whether or not updateDidInstall already
        // ran; plug-in and unknown updaters do nothing here.
        installed->setNeedsUpdate(false);
        setNeedsInstall();
    }
}
