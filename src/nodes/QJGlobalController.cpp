/*
 * Keeps one property store per document, and per-gid property maps inside each store. The registry
 * of stores is an immutable map behind a shared pointer: adding or removing copies the map and
 * swaps in the copy, so a caller holding an earlier snapshot from controllers() keeps reading it
 * unchanged. A store takes saved properties once, only while it has not yet been loaded or set.
 * After that it changes through setValue, which posts a change notification carrying the value,
 * property and gid.
 */
#include "nodes/QJGlobalController.h"

#include "foundation/QJLog.h"
#include "foundation/QJNotificationCenter.h"
#include "host/RWDocument.h"
#include "nodes/QJNodeFieldTable.h"

namespace {

std::shared_ptr<const QJGlobalController::Registry> &registry()
{
    // Starts as an empty map; each change replaces this pointer rather than the map it points at.
    static std::shared_ptr<const QJGlobalController::Registry> current =
        std::make_shared<const QJGlobalController::Registry>();
    return current;
}

} // namespace

std::shared_ptr<QJGlobalController> QJGlobalController::controllerForDocument(const std::shared_ptr<RWDocument> &document)
{
    if (!document) {
        QJLog::log("controllerForDocument", QStringLiteral("no document, so no global property store"));
        return nullptr;
    }
    // The snapshot is held in a local while it is searched, since a later add may replace the
    // registry pointer.
    const auto all = controllers();
    if (const auto found = all->find(keyForDocument(document)); found != all->end())
        return found->second;
    // A document seen for the first time gets a fresh, empty store, registered under the
    // document's key.
    auto controller = std::make_shared<QJGlobalController>();
    addController(controller, document);
    return controller;
}

std::shared_ptr<const QJGlobalController::Registry> QJGlobalController::controllers()
{
    return registry();
}

QString QJGlobalController::keyForDocument(const std::shared_ptr<RWDocument> &document)
{
    // A null document maps to a null key.
    return document ? document->key() : QString();
}

void QJGlobalController::addController(const std::shared_ptr<QJGlobalController> &controller,
                                       const std::shared_ptr<RWDocument> &document)
{
    if (!controller || !document)
        return;
    // Copy, edit, then replace, so readers of the older snapshot never see the change; adding
    // under a key already present replaces its controller.
    auto next = std::make_shared<Registry>(*registry());
    (*next)[keyForDocument(document)] = controller;
    registry() = std::move(next);
}

void QJGlobalController::removeControllerForDocument(const std::shared_ptr<RWDocument> &document)
{
    // Nothing is copied when the key is absent.
    if (!document || !registry()->count(keyForDocument(document)))
        return;
    auto next = std::make_shared<Registry>(*registry());
    next->erase(keyForDocument(document));
    registry() = std::move(next);
}

void QJGlobalController::loadProperties(const QVariantMap &properties)
{
    // Once the store is marked loaded, by an earlier load or by setValue, properties arriving
    // later are ignored.
    if (m_loaded)
        return;
    m_loaded = true;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Only entries whose value is exactly a QVariantMap are kept: {"g1": {...}, "g2": 5} keeps
        // g1 and logs g2.
        if (it.value().metaType() != QMetaType::fromType<QVariantMap>()) {
            QJLog::log("loadProperties", QStringLiteral("the properties of %1 are no map; dropped").arg(it.key()));
            continue;
        }
        m_properties.insert(it.key(), it.value().toMap());
    }
}

QVariantMap QJGlobalController::allProperties() const
{
    QVariantMap all;
    // Each gid's map becomes one entry of the result.
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

QVariantMap QJGlobalController::propertiesForGid(const QString &gid)
{
    // Like valueForProperty, this inserts an empty map for an unknown gid, so reading also grows
    // the store.
    return dictionaryForGid(gid);
}

QVariant QJGlobalController::valueForProperty(const QString &property, const QString &gid)
{
    return dictionaryForGid(gid).value(property);
}

void QJGlobalController::setValue(const QVariant &value, const QString &property, const QString &gid)
{
    // An invalid value is ignored, so this cannot remove a property.
    if (!value.isValid())
        return;
    // Marks the store loaded, so a later loadProperties cannot overwrite what was set here.
    m_loaded = true;
    QVariantMap &properties = dictionaryForGid(gid);
    // A value equal to the one held, by the field table's comparison, is neither stored again nor
    // posted.
    if (const auto held = properties.constFind(property);
        held != properties.cend() && QJNodeFieldTable::valuesEqual(*held, value))
        return;
    properties.insert(property, value);
    // The content property posts its own name, so observers can tell content changes from other
    // property changes; the controller is the sender.
    const QString name = property == contentProperty() ? QStringLiteral("QJGlobalContentChanged")
                                                       : QStringLiteral("QJGlobalPropertyChanged");
    QJNotificationCenter::defaultCenter().post(
        name, this,
        QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("property"), property}, {QStringLiteral("gid"), gid}});
}

QVariantMap &QJGlobalController::dictionaryForGid(const QString &gid)
{
    // operator[] creates an empty map for a new gid and returns a reference into the store, which
    // setValue edits in place.
    return m_properties[gid];
}
