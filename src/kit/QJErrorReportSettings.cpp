/*
 * Keeps one process-wide copy of the error-report settings behind a lock. It is created lazily
 * from the build defaults unless `setShared` installed one first. Callers always get a copy.
 */
#include "kit/QJErrorReportSettings.h"

#include "QJBundleInfo.h"

#include <mutex>
#include <optional>

namespace {

// A leaf lock: nothing is called while it is held.
std::mutex settingsLock;

std::optional<QJErrorReportSettings> &installed()
{
    static std::optional<QJErrorReportSettings> settings;
    return settings;
}

} // namespace

QJErrorReportSettings QJErrorReportSettings::defaults()
{
    QJErrorReportSettings settings;
    // The address comes from the build-time constant. When that is empty, `send` refuses every
    // report.
    settings.address = QString::fromUtf8(QJBundleInfo::errorReportURL);
    return settings;
}

QJErrorReportSettings QJErrorReportSettings::shared()
{
    std::lock_guard lock(settingsLock);
    // Only the first read without an earlier `setShared` installs the defaults. Later `setShared`
    // calls replace them.
    if (!installed())
        installed() = defaults();
    return *installed();
}

void QJErrorReportSettings::setShared(const QJErrorReportSettings &settings)
{
    std::lock_guard lock(settingsLock);
    installed() = settings;
}
