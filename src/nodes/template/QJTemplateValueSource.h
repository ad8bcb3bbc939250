#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class RWPage;

// What the value formatter reads of a node: its values, its property
// definitions, its page's export mode and parameters, and the services of
// parts built elsewhere (bookmark resolution, the document store's addresses,
// published and rendered images, fetched content). Fetched content goes to the
// shared cloud client; the others answer none here, with one log line, until
// their parts fill them in; tests fake them.
class QJTemplateValueSource
{
public:
    virtual ~QJTemplateValueSource() = default;

    // The node's custom value under key; invalid when there is none.
    virtual QVariant customValue(const QString &key) const = 0;
    // The first definition of customItems whose "id" is key; empty when none.
    virtual QVariantMap customItemForKey(const QString &key) const = 0;
    virtual bool isPreviewMode() const = 0;
    // The page's export parameters' dictionary; empty when there are none.
    virtual QVariantMap exportParameterDictionary() const = 0;
    virtual std::shared_ptr<RWPage> hostPage() const = 0;
    virtual QString filesFolderName() const = 0;
    // The page's guid and the node's uid, for preview image addresses.
    virtual QString pageGuid() const = 0;
    virtual QString nodeUid() const = 0;

    // The file address that bookmark data resolves to.
    virtual QUrl URLWithBookmark(const QByteArray &bookmark) const;
    // The document store's address for an image address.
    virtual QUrl urlForUrl(const QUrl &url) const;
    // Writes the published image of a property and answers its source text.
    virtual QString publishedImageSrcForKey(const QString &key, const QString &path);
    // The "uuid" of the property's rendered bitmap; null when there is none.
    virtual QString bitmapUUIDForKey(const QString &key);
    // Fetched content (http and https only reach here): one value at a key path,
    // or the whole text, through the shared cloud client; "" when it cannot be
    // had, with *failure saying why.
    virtual QString cloudValueForURL(const QUrl &url, const QString &keyPath, QString *failure);
    virtual QString cloudContentForURL(const QUrl &url, QString *failure);
    // The value of the key could not be read from the address, for the reason
    // given: a line in the log here; a page problem where a node is known.
    virtual void reportCloudReadFailure(const QString &key, const QString &address, const QString &reason);
};
