#pragma once

#include "kit/library/LibController.h"

#include <functional>

// The blocks library list. Its one shared instance holds every usable block
// type, first of each uid, and answers the system's lookups by uid; other
// instances are the library lists the popovers show, with the view mode and
// the actions.
class QJSlicesController : public LibController
{
public:
    // The shared list, made and filled on first use under the library lock:
    // the first caller fills it completely before any other caller gets it.
    static std::shared_ptr<QJSlicesController> sharedLibController();
    // The shared list's item with that uid; none for a null or empty uid or a
    // value that is not text.
    static Item itemForUid(const QVariant &uid);
    // Drops the shared list; the next lookup makes and fills a new one.
    static void reload();

    QString defaultGroupName() const override { return QStringLiteral("Other Cairns"); }
    Item firstSelectedSlice() const { return firstSelectedObject(); }

    // The tile layout (0, 1 or 2): the user default CairnsLibraryViewMode.
    static int viewMode();
    void setViewMode(int mode);
    int columns() const;
    // No while a block install runs; else whether any arranged item needs an
    // update. Announced as "updatesAvailable" around each install request.
    bool updatesAvailable() const;

    void doInstallUpdate();
    void doInstallAllUpdates();
    void doCheckForSliceUpdates();
    void doWebHelp();
    void doWebInfo();
    void doShowInFinder();
    // Moves the selected block's bundle to the trash, then (on the main queue,
    // whatever the move reported) drops the cached paths and the shared list,
    // and empties and fills this list again; `done` is then called with whether
    // the bundle was moved. A block that is not uninstallable is refused with a
    // log line: answers whether the move was tried.
    bool doUninstall(std::function<void(bool moved)> done = nullptr);

    // Opens an http or https address in the browser; any other is logged.
    static void launchURL(const QString &address);

private:
    // Lets a posted uninstall completion know whether this list still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
