#include "kit/QJCairnsKitPlugin.h"

#include <mutex>

namespace {

// The update-queue lock: taken alone, never while calling out.
std::mutex installQueueLock;
QStringList &installQueue()
{
    static QStringList queue;
    return queue;
}

} // namespace

QStringList QJCairnsKitPlugin::slicesToBeInstalled()
{
    std::lock_guard lock(installQueueLock);
    return installQueue();
}

void QJCairnsKitPlugin::setSlicesToBeInstalled(const QStringList &uids)
{
    std::lock_guard lock(installQueueLock);
    installQueue() = uids;
}
