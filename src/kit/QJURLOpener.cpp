/*
 * Checks each address and hands an accepted one to the shared opener, which by default passes it
 * to QDesktopServices.
 */
#include "kit/QJURLOpener.h"

#include "foundation/QJLog.h"
#include "foundation/QJReplaceableShared.h"

#include <QDesktopServices>

namespace {

class DesktopOpener : public QJURLOpener
{
public:
    bool openURL(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

using SharedOpener = QJReplaceableShared<QJURLOpener, DesktopOpener>;

} // namespace

bool QJURLOpener::open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QJLog::log("openURL", QStringLiteral("not opened: '%1' is no web address").arg(url.toString()));
        return false;
    }
    return shared()->openURL(url);
}

std::shared_ptr<QJURLOpener> QJURLOpener::shared()
{
    return SharedOpener::get();
}

void QJURLOpener::setShared(std::shared_ptr<QJURLOpener> opener)
{
    SharedOpener::set(std::move(opener));
}
