#pragma once

#include "kit/update/QJUpdater.h"
#include "kit/update/QJUpdaterDelegate.h"

#include <QStringList>

#include <memory>

// An updater that records what it is asked and reports only what the test
// tells it to.
class QJFakeUpdater : public QJUpdater
{
public:
    explicit QJFakeUpdater(const QString &path) : QJUpdater(path, QJUpdateSettings()) {}

    void checkForUpdates() override { calls << "ui"; busy = true; }
    void checkForUpdatesInBackground() override { calls << "background"; busy = true; }
    void checkForUpdateInformation() override { calls << "information"; busy = true; }
    bool updateInProgress() const override { return busy; }
    void cancel() override { calls << "cancel"; busy = false; }

    // The callbacks of a check that finds `version` (or nothing for an empty one).
    void report(const QString &version, bool install)
    {
        QJUpdateItem item;
        item.title = QStringLiteral("Update");
        item.version = version.isEmpty() ? QStringLiteral("1") : version;
        item.shortVersionString = QStringLiteral("v") + item.version;
        item.pubDate = QStringLiteral("Tue, 01 Dec 2026");
        delegate()->updateFeedDidLoad(this, {item});
        if (version.isEmpty()) {
            delegate()->updateDidFindNothing(this);
        } else {
            delegate()->updateDidFindNewVersion(this, item);
            if (install) {
                delegate()->updateWillInstall(this, item);
                delegate()->updateDidInstall(this, item);
            }
        }
        busy = false;
        delegate()->updateDidFinish(this);
    }

    QStringList calls;
    bool busy = false;
};
