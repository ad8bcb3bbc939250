#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

// The cloud content service as the elements reach it: values out of an item's
// JSON, the client's cache, and the service's fixed addresses. The default
// client fetches nothing and answers none; the cloud service installs its own.
// Every operation may be called from any thread.
class QJCloudClient
{
public:
    virtual ~QJCloudClient() = default;

    // The value at keyPath ("title", "a.b") of the JSON the address answers;
    // none when it cannot be had.
    virtual QVariant cloudValueForURL(const QString &address, const QString &keyPath);
    // Drops the cached JSON of the address, so that the next ask fetches it.
    virtual void clearCloudCachedValueForKey(const QString &address);
    // The picture shown where a cloud item can be dropped: the framework
    // resource "down_arrow.png" (its bare name while the resource is missing).
    virtual QUrl dropImageURL() const;
    // The user's page of the service, from the user setting
    // "cairnsCloudUserPage"; none while it is not set.
    virtual QUrl userPageURL() const;

    static std::shared_ptr<QJCloudClient> shared();
    // Installs the client; nullptr restores the default.
    static void setShared(std::shared_ptr<QJCloudClient> client);
};
