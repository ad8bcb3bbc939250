#include "QJTemplateValueSource.h"

#include "foundation/QJLog.h"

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

QString QJTemplateValueSource::cloudValueForURL(const QUrl &url, const QString &)
{
    QJLog::log("cloudValueForURL", QStringLiteral("no cloud client for %1").arg(url.toString()));
    return QString();
}

QString QJTemplateValueSource::cloudContentForURL(const QUrl &url)
{
    QJLog::log("cloudContentForURL", QStringLiteral("no cloud client for %1").arg(url.toString()));
    return QString();
}
