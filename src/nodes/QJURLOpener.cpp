/*
 * Opens web addresses through one process-wide opener, which hands them to the desktop unless
 * setShared installed another.
 */
#include "nodes/QJURLOpener.h"

#include "foundation/QJLog.h"

#include <QDesktopServices>

#include <mutex>

namespace {

class DesktopOpener : public QJURLOpener
{
public:
    bool openURL(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Guards the installed opener; taken alone, only to copy or replace the pointer.
std::mutex openerLock;

std::shared_ptr<QJURLOpener> &installedOpener()
{
    static std::shared_ptr<QJURLOpener> opener;
    return opener;
}

} // namespace

bool QJURLOpener::open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only valid http or https addresses with a host are opened; the scheme is lowered first, so
    // "HTTPS" passes. Anything else is logged and gives false.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QJLog::log("openURL", QStringLiteral("not opened: '%1' is no web address").arg(url.toString()));
        return false;
    }
    // shared() returns a copy made under the lock, so the opener runs after the lock is released.
    return shared()->openURL(url);
}

std::shared_ptr<QJURLOpener> QJURLOpener::shared()
{
    std::lock_guard guard(openerLock);
    auto &opener = installedOpener();
    // Made on first use; after setShared(nullptr) the next call makes a desktop opener again.
    if (!opener)
        opener = std::make_shared<DesktopOpener>();
    return opener;
}

void QJURLOpener::setShared(std::shared_ptr<QJURLOpener> opener)
{
    std::lock_guard guard(openerLock);
    installedOpener() = std::move(opener);
}
