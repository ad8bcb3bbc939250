#include "nodes/QJCloudClient.h"

#include "foundation/QJUserDefaults.h"
#include "kit/QJFrameworkResources.h"

#include <mutex>

namespace {

// Guards the installed client; taken alone, only to copy or replace the pointer.
std::mutex clientLock;

std::shared_ptr<QJCloudClient> &installedClient()
{
    static std::shared_ptr<QJCloudClient> client;
    return client;
}

} // namespace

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
    std::lock_guard guard(clientLock);
    auto &client = installedClient();
    if (!client)
        client = std::make_shared<QJCloudClient>();
    return client;
}

void QJCloudClient::setShared(std::shared_ptr<QJCloudClient> client)
{
    std::lock_guard guard(clientLock);
    installedClient() = std::move(client);
}
