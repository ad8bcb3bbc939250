/*
 * Runs the one shared block list and the lists that popovers show. sharedLibController lazily
 * makes and fills the shared list under the library lock. itemForUid answers uid lookups from it
 * through a per-thread cache, checked against LibController's change count. reload drops the
 * shared list and counts a change. Instance methods keep the view mode in user defaults, forward
 * install and check requests to QJLibraryActions, and open or reveal the selected block.
 * doUninstall trashes a bundle and then rebuilds on the main queue, guarded by m_alive.
 */
#include "kit/library/QJSlicesController.h"

#include "foundation/QJLog.h"
#include "foundation/QJScheduler.h"
#include "foundation/QJUserDefaults.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "kit/library/QJLibraryActions.h"
#include "kit/library/QJLibraryLock.h"
#include "kit/QJURLOpener.h"

#include <QFile>

namespace {

const QString viewModeKey = QStringLiteral("CairnsLibraryViewMode");

// Guarded by the library lock.
std::shared_ptr<QJSlicesController> &sharedList()
{
    static std::shared_ptr<QJSlicesController> list;
    return list;
}

} // namespace

std::shared_ptr<QJSlicesController> QJSlicesController::sharedLibController()
{
    QJLibraryLock lock;
    if (!sharedList()) {
        auto list = std::make_shared<QJSlicesController>();
        // The list is published only after update() has run, and both steps happen under the lock,
        // so a concurrent caller waits instead of seeing a half-filled list.
        list->update();
        sharedList() = list;
    }
    return sharedList();
}

LibController::Item QJSlicesController::itemForUid(const QVariant &uid)
{
    // Non-string variants, numbers included, are refused without conversion.
    if (uid.typeId() != QMetaType::QString)
        return nullptr;
    const QString text = uid.toString();
    if (text.isEmpty())
        return nullptr;
    // A page names the same block type block after block: each thread keeps
    // its last answer until the library changes. The count is read before the
    // lookup, so that a change during it makes the kept answer look again.
    thread_local struct {
        QString uid;
        std::weak_ptr<QJSlice> item;
        quint64 changeCount = 0;
    } last;
    const quint64 changeCount = LibController::changeCount();
    if (last.changeCount == changeCount && last.uid == text) {
        // The cache holds only a weak pointer, so it never keeps an item alive; once the item is
        // freed, the lookup runs again.
        if (Item kept = last.item.lock())
            return kept;
    }
    Item item = sharedLibController()->arrangedItemForUid(text);
    // A miss is not cached, so an unknown uid is looked up again on every call.
    if (item)
        last = {text, item, changeCount};
    return item;
}

void QJSlicesController::reload()
{
    std::shared_ptr<QJSlicesController> dropped;
    {
        QJLibraryLock lock;
        // The old list is swapped into a local, so it is released at the end of this function
        // rather than inside the lock. countChange invalidates every thread's cached answer.
        dropped.swap(sharedList());
        countChange();
    }
    LibController::reload();
}

// View mode ----------------------------------------------------------------------

int QJSlicesController::viewMode()
{
    return int(QJUserDefaults::standard().integerForKey(viewModeKey));
}

void QJSlicesController::setViewMode(int mode)
{
    const auto view = flexView();
    if (!view) {
        QJUserDefaults::standard().setObject(viewModeKey, mode);
        return;
    }
    // Without a view only the default is saved. With one, the save and the three refreshes run
    // inside a 0.2 animation, so the view redraws with the new mode.
    view->animate(0.2, [&] {
        QJUserDefaults::standard().setObject(viewModeKey, mode);
        view->refreshGroupControllers();
        view->refreshFrames();
        view->refreshBounds();
    });
}

int QJSlicesController::columns() const
{
    // Mode 1 gives 3 columns and mode 2 gives 4; 0 or any other stored value gives a single
    // column.
    switch (viewMode()) {
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return 1;
    }
}

// Updates ----------------------------------------------------------------------------

bool QJSlicesController::updatesAvailable() const
{
    // Reports no updates while an install runs, even when items still need one.
    if (QJLibraryActions::shared()->installing())
        return false;
    for (const Item &item : arrangedObjects()) {
        if (item->needsUpdate())
            return true;
    }
    return false;
}

void QJSlicesController::doInstallUpdate()
{
    const Item selected = firstSelectedSlice();
    if (!selected)
        return;
    QJLibraryActions::shared()->installSlice(selected->uid());
    // Announced right after the request, so observers read updatesAvailable again, now false while
    // installing is reported.
    didChangeValueForKey(QStringLiteral("updatesAvailable"));
}

void QJSlicesController::doInstallAllUpdates()
{
    QJLibraryActions::shared()->installSlices();
    didChangeValueForKey(QStringLiteral("updatesAvailable"));
}

void QJSlicesController::doCheckForSliceUpdates()
{
    QJLibraryActions::shared()->checkSlices(true);
}

// Opening and revealing ------------------------------------------------------------------

void QJSlicesController::launchURL(const QString &address)
{
    if (address.isNull())
        return;
    // Block definitions are outside text: only http and https are opened.
    QJURLOpener::open(QUrl(address));
}

void QJSlicesController::doWebHelp()
{
    if (const Item selected = firstSelectedSlice())
        launchURL(selected->helpURL());
}

void QJSlicesController::doWebInfo()
{
    if (const Item selected = firstSelectedSlice())
        launchURL(selected->infoURL());
}

void QJSlicesController::doShowInFinder()
{
    if (const Item selected = firstSelectedSlice())
        QJLibraryActions::shared()->revealPath(selected->path());
}

bool QJSlicesController::doUninstall(std::function<void(bool moved)> done)
{
    const Item selected = firstSelectedSlice();
    // A missing selection or a bundle with no path returns false, and no log line is written.
    if (!selected || selected->path().isEmpty())
        return false;
    // The command line has no menu to disable, so the action checks itself.
    if (!selected->uninstallable()) {
        QJLog::log("doUninstall", QStringLiteral("%1 is not in the user library and cannot be uninstalled").arg(selected->path()));
        return false;
    }
    const bool moved = QFile::moveToTrash(selected->path());
    if (!moved)
        QJLog::log("doUninstall", QStringLiteral("could not move %1 to the trash").arg(selected->path()));
    // The task holds only a weak copy of m_alive. If this list is destroyed before the task runs,
    // lock() fails, `this` is not touched, and only `done` is called.
    std::weak_ptr<bool> alive = m_alive;
    QJScheduler::shared().postToMainQueue([this, alive, moved, done = std::move(done)] {
        if (alive.lock()) {
            clearFilteredPaths();
            // reload here is the static one that drops the shared list. clear and update then
            // rebuild this instance from the freshly cleared paths.
            reload();
            clear();
            update();
            if (const auto view = flexView())
                view->setNeedsRefresh(true);
        }
        if (done)
            done(moved);
    });
    // True means the move was attempted; whether it worked reaches `done` as `moved`.
    return true;
}
