#include "kit/update/QJUpdateSettings.h"

#include <mutex>

namespace {

// A leaf lock: nothing is called while it is held.
std::mutex settingsLock;

QJUpdateSettings &installed()
{
    static QJUpdateSettings settings;
    return settings;
}

} // namespace

const QJUpdateSettings &QJUpdateSettings::shared()
{
    std::lock_guard lock(settingsLock);
    return installed();
}

void QJUpdateSettings::setShared(const QJUpdateSettings &settings)
{
    std::lock_guard lock(settingsLock);
    installed() = settings;
}
