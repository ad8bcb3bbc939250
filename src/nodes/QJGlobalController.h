#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>

class RWDocument;

// The global property store of one host document: per global id (gid), a map
// from property name (a node key path, or "content" for shared text) to value.
// A change is posted as "QJGlobalPropertyChanged" or "QJGlobalContentChanged"
// with the store as object and {"value", "property", "gid"} as user
// information; every node listens and the linked nodes of the document apply it.
//
// Stores are registered per document under the document's stable key, so a
// closed document's values never reach another one; the loader drops the store
// when the document closes. Main thread only; nothing here is locked.
class QJGlobalController
{
public:
    using Registry = std::map<QString, std::shared_ptr<QJGlobalController>>;

    // The document's store, made and registered on first request; none (logged)
    // without a document.
    static std::shared_ptr<QJGlobalController> controllerForDocument(const std::shared_ptr<RWDocument> &document);
    // The registry, replaced as a whole when a store is added or removed.
    static std::shared_ptr<const Registry> controllers();
    // The document's key; null without a document.
    static QString keyForDocument(const std::shared_ptr<RWDocument> &document);
    static void addController(const std::shared_ptr<QJGlobalController> &controller,
                              const std::shared_ptr<RWDocument> &document);
    // Drops the document's store, when the document closes.
    static void removeControllerForDocument(const std::shared_ptr<RWDocument> &document);

    // The document's saved values (gid to property map), taken once and only
    // while nothing was loaded or written. Entries that are no map are dropped
    // and logged: the map comes from a document file.
    void loadProperties(const QVariantMap &properties);
    bool isLoaded() const { return m_loaded; }
    // Every gid with its property map, for saving.
    QVariantMap allProperties() const;
    // A copy of the gid's map; a new gid gets an empty map, which is kept.
    QVariantMap propertiesForGid(const QString &gid);
    // The value or none; a new gid gets an empty map.
    QVariant valueForProperty(const QString &property, const QString &gid);
    // Stores a value that differs from the held one and posts the change; a
    // none value changes nothing.
    void setValue(const QVariant &value, const QString &property, const QString &gid);
    void setContent(const QVariant &value, const QString &gid) { setValue(value, contentProperty(), gid); }
    QVariant contentForGid(const QString &gid) { return valueForProperty(contentProperty(), gid); }
    // The gid's map, made empty and stored when absent.
    QVariantMap &dictionaryForGid(const QString &gid);

    static QString contentProperty() { return QStringLiteral("content"); }

private:
    QMap<QString, QVariantMap> m_properties;
    bool m_loaded = false;
};
