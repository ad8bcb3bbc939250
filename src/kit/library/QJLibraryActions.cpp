/*
 * Keeps one process-wide actions object behind a mutex: shared hands out the installed one, and
 * setShared replaces it, with null restoring a do-nothing default.
 */
#include "kit/library/QJLibraryActions.h"

#include <mutex>

namespace {

// Guards the installed actions; a leaf lock.
std::mutex actionsLock;

std::shared_ptr<QJLibraryActions> &installed()
{
    static std::shared_ptr<QJLibraryActions> actions = std::make_shared<QJLibraryActions>();
    return actions;
}

} // namespace

std::shared_ptr<QJLibraryActions> QJLibraryActions::shared()
{
    std::lock_guard lock(actionsLock);
    return installed();
}

void QJLibraryActions::setShared(std::shared_ptr<QJLibraryActions> actions)
{
    std::lock_guard lock(actionsLock);
    installed() = actions ? std::move(actions) : std::make_shared<QJLibraryActions>();
}
