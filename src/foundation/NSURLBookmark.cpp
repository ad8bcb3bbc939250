#include "foundation/NSURL.h"

#include "foundation/QJLog.h"

namespace {

// Bookmark data is an opaque file reference of another platform; nothing here
// can make or resolve one.
const QString unsupported = QStringLiteral("bookmark data is not supported on this platform");

} // namespace

QByteArray NSURL::bookmark(const QUrl &)
{
    QJLog::line(QStringLiteral("Error:%1").arg(unsupported));
    return QByteArray();
}

QUrl NSURL::URLWithBookmark(const QByteArray &data)
{
    if (data.isNull())
        return QUrl();
    QJLog::line(QStringLiteral("Error: %1").arg(unsupported));
    return QUrl();
}
