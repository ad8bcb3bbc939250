#pragma once

#include "foundation/QJScheduler.h"
#include "kit/update/QJUpdaterDelegate.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class LibController;
class QJSlice;

// The schedule around the update service, one per process: a background check
// of the plug-in once per process, a check of every block with a feed at most
// daily (or on demand) run one block per timer step from a queue, and installs
// of found block updates one at a time. It is the delegate of every updater it
// starts and writes its progress to the developer log.
//
// Every step, timer and callback runs on the main thread; only checkSlices may
// start elsewhere. The state below is guarded by the update lock, a leaf: it is
// taken at most under the library lock, and nothing is called while it is held.
class QJUpdateScheduler : public QJUpdaterDelegate
{
public:
    using UpdaterSource = std::function<std::shared_ptr<QJUpdater>(const QString &bundlePath)>;

    // `source` answers a bundle's updater (QJUpdater::updaterForBundle by default).
    explicit QJUpdateScheduler(UpdaterSource source = {});
    ~QJUpdateScheduler() override;
    QJUpdateScheduler(const QJUpdateScheduler &) = delete;
    QJUpdateScheduler &operator=(const QJUpdateScheduler &) = delete;

    // Receives every progress line as it is logged, besides the pages'
    // developer logs: the host program prints them. Runs on the logging
    // thread, outside every lock; an empty function removes it.
    using LineSink = std::function<void(const QString &line)>;
    static void setLineSink(LineSink sink);

    static std::shared_ptr<QJUpdateScheduler> shared();
    // Installs a schedule (tests, the host program); nullptr makes a new default one.
    static void setShared(std::shared_ptr<QJUpdateScheduler> scheduler);

    // The user default holding when the last block check started.
    static constexpr const char *lastCheckKey = "CairnsLastCairnCheck";

    std::shared_ptr<QJUpdater> pluginUpdater();
    QStringList slicesToBeChecked() const;
    QStringList slicesToBeInstalled() const;
    void setSlicesToBeInstalled(const QStringList &uids);
    bool installing() const;
    // A block check run is under way: from a check that was not stopped until
    // its queue is empty and its last updater idle (or dropped).
    bool checking() const;

    void updatePluginInBackground();
    void doPluginUpdate();
    void checkSlices(bool force = false);
    // checkSlices on a background thread at the lowest priority (a page was
    // selected); the collected uids reach the queue on the main queue.
    void checkSlicesInBackground();
    void installSlice(const std::shared_ptr<QJSlice> &slice);
    void installSlices();
    void setNeedsCheck();
    void setNeedsCheckStart();
    void checkSlice();
    void setNeedsInstall();
    void installSlice();
    QString pluginFeedURLString() const;

    // The library list a popover shows, whose item is marked when an update is
    // found and which is filled again after an install; none without an editor.
    void setPopoverList(const std::shared_ptr<LibController> &list);

    // QJUpdaterDelegate
    QString updateFeedURLString(QJUpdater *updater) override;
    QString relaunchPathForUpdate(QJUpdater *updater) override;
    void updateFeedDidLoad(QJUpdater *updater, const QList<QJUpdateItem> &items) override;
    void updateDidFindNewVersion(QJUpdater *updater, const QJUpdateItem &item) override;
    void updateDidFindNothing(QJUpdater *updater) override;
    void updateWillInstall(QJUpdater *updater, const QJUpdateItem &item) override;
    void updateDidInstall(QJUpdater *updater, const QJUpdateItem &item) override;
    void updateDidFinish(QJUpdater *updater) override;

    // The developer log lines.
    static QString separator();
    QString message(const QString &text) const;
    QString failureLine() const;
    // A feed address with quotes trimmed and the API version item appended.
    static QString feedAddressWithVersion(const QString &feedURL);

private:
    // The information check in flight is cancelled and forgotten when an
    // install run starts: one updater per bundle cannot serve both.
    void cancelCheckInFlight();
    void startInstallRun();
    void log(const QString &line) const;
    // With the update lock held by `lock`: whether the busy updater is waited
    // for once more (counted in `retries`); otherwise it is dropped and the
    // count reset. The lock is released while the updater is asked.
    bool waitedFor(std::unique_lock<std::mutex> &lock, std::shared_ptr<QJUpdater> &updater, int &retries);
    // Logs the block's title, gets its updater into the slots and makes this
    // schedule its delegate; none (logged) when the service gives none.
    std::shared_ptr<QJUpdater> startUpdaterFor(const std::shared_ptr<QJSlice> &slice,
                                               std::shared_ptr<QJSlice> &sliceSlot,
                                               std::shared_ptr<QJUpdater> &updaterSlot);
    std::shared_ptr<QJSlice> sliceFor(QJUpdater *updater) const;

    UpdaterSource m_source;
    std::weak_ptr<LibController> m_popoverList;

    // The update lock and what it guards.
    mutable std::mutex m_lock;
    std::shared_ptr<QJUpdater> m_pluginUpdater;
    QStringList m_checkQueue;
    std::shared_ptr<QJSlice> m_checkSlice;
    std::shared_ptr<QJUpdater> m_checkUpdater;
    int m_checkRetries = 0;
    QStringList m_installQueue;
    std::shared_ptr<QJSlice> m_installSlice;
    std::shared_ptr<QJUpdater> m_installUpdater;
    int m_installRetries = 0;
    bool m_installing = false;
    int m_installBudget = -1;
    bool m_pluginCheckDone = false;
    bool m_blockCheckDone = false;
    bool m_checking = false;

    // Main thread only.
    QJOneShotTimer m_checkTimer;
    QJOneShotTimer m_installTimer;
    // Posted tasks hold this to find out whether the schedule still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
