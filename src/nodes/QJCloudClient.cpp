#include "nodes/QJCloudClient.h"

#include "foundation/QJReplaceableShared.h"
#include "foundation/QJUserDefaults.h"
#include "kit/QJFrameworkResources.h"

QVariant QJCloudClient::cloudValueForURL(const QString &, const QString &)
{
    return QVariant();
}

void QJCloudClient::clearCloudCachedValueForKey(const QString &)
{
}

QUrl QJCloudClient::dropImageURL() const
{
    const QString path = QJFrameworkResources::pathForResource(QStringLiteral("down_arrow"), QStringLiteral("png"));
    return path.isNull() ? QUrl(QStringLiteral("down_arrow.png")) : QUrl::fromLocalFile(path);
}

QUrl QJCloudClient::userPageURL() const
{
    const QVariant page = QJUserDefaults::standard().objectForKey(QStringLiteral("cairnsCloudUserPage"));
    return page.typeId() == QMetaType::QString ? QUrl(page.toString(), QUrl::StrictMode) : QUrl();
}

std::shared_ptr<QJCloudClient> QJCloudClient::shared()
{
    return QJReplaceableShared<QJCloudClient>::get();
}

void QJCloudClient::setShared(std::shared_ptr<QJCloudClient> client)
{
    QJReplaceableShared<QJCloudClient>::set(std::move(client));
}
