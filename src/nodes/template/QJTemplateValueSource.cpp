/*
 * Default answers for the value source's services. Bookmark resolution, document-store addresses,
 * and published and rendered images each log one line and answer an empty value. Fetched content
 * goes synchronously to the shared cloud client with the address fully encoded.
 */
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
QString QJTemplateValueSource::cloudValueForURL(const QUrl &url, const QString &keyPath, QString *failure)
{
    return QJCloudClient::shared()->cloudValueForURL(url.toString(QUrl::FullyEncoded), keyPath, failure).toString();
}

QString QJTemplateValueSource::cloudContentForURL(const QUrl &url, QString *failure)
{
    // An absent answer from the client becomes a null QString, which callers take as "" in the
    // template.
    return QJCloudClient::shared()->cloudContentForURL(url.toString(QUrl::FullyEncoded), failure).value_or(QString());
}

void QJTemplateValueSource::reportCloudReadFailure(const QString &key, const QString &address, const QString &reason)
{
    // RemoveUserInfo keeps any user name and password written into the address out of the log
    // line.
    QJLog::log("cloud", QStringLiteral("%1: %2: %3").arg(key, QUrl(address).toString(QUrl::RemoveUserInfo), reason));
}
