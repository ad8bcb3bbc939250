#include "QJTemplateValueSource.h"

#include "foundation/QJLog.h"
#include "nodes/QJCloudClient.h"

QUrl QJTemplateValueSource::URLWithBookmark(const QByteArray &) const
{
    QJLog::log("URLWithBookmark", QStringLiteral("bookmark data cannot be resolved here"));
    return QUrl();
}

QUrl QJTemplateValueSource::urlForUrl(const QUrl &url) const
{
    QJLog::log("urlForUrl", QStringLiteral("no image store answers for %1").arg(url.toString()));
    return QUrl();
}

QString QJTemplateValueSource::publishedImageSrcForKey(const QString &key, const QString &)
{
    QJLog::log("publishedImageSrcForKey", QStringLiteral("no published image for %1").arg(key));
    return QString();
}

QString QJTemplateValueSource::bitmapUUIDForKey(const QString &key)
{
    QJLog::log("bitmapForKey", QStringLiteral("no rendered image for %1").arg(key));
    return QString();
}

// Synchronous on the rendering thread: a miss waits for the read, within the
// client's limits.
QString QJTemplateValueSource::cloudValueForURL(const QUrl &url, const QString &keyPath)
{
    return QJCloudClient::shared()->cloudValueForURL(url.toString(QUrl::FullyEncoded), keyPath).toString();
}

QString QJTemplateValueSource::cloudContentForURL(const QUrl &url)
{
    return QJCloudClient::shared()->cloudContentForURL(url.toString(QUrl::FullyEncoded)).value_or(QString());
}
