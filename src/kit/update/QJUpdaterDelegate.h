#pragma once

#include "kit/update/QJUpdateItem.h"

#include <QList>
#include <QString>

#include <functional>

class QJUpdater;

// What an updater tells its delegate, always on the main thread and never
// inside the call that started the check. Per check that is not cancelled:
// the feed, then found or nothing, then (installing) will install and did
// install, and exactly one finish, on every path.
class QJUpdaterDelegate
{
public:
    virtual ~QJUpdaterDelegate() = default;

    // The feed's address; null when there is none.
    virtual QString updateFeedURLString(QJUpdater *updater) = 0;
    // The program to start again after an install; null for none.
    virtual QString relaunchPathForUpdate(QJUpdater *updater) = 0;
    virtual void updateFeedDidLoad(QJUpdater *updater, const QList<QJUpdateItem> &items) = 0;
    virtual void updateDidFindNewVersion(QJUpdater *updater, const QJUpdateItem &item) = 0;
    virtual void updateDidFindNothing(QJUpdater *updater) = 0;
    virtual void updateWillInstall(QJUpdater *updater, const QJUpdateItem &item) = 0;
    virtual void updateDidInstall(QJUpdater *updater, const QJUpdateItem &item) = 0;
    virtual void updateDidFinish(QJUpdater *updater) = 0;

    // Offered once per process before the first install: answering true keeps
    // `install` to run later and stops this install. Bundles are replaced in
    // place, so nothing here postpones.
    virtual bool shouldPostponeInstall(QJUpdater *, const QJUpdateItem &, std::function<void()>) { return false; }
    // Nothing is relaunched: the bundle is replaced in place.
    virtual void updaterWillRelaunchApplication(QJUpdater *) {}
};
