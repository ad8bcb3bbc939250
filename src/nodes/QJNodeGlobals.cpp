// The node's links to its document's global property store: broadcasting its
// changes, applying the store's values, and the two notification handlers.
// Store values come from document files, so a name must be a settable key path
// and the link fields themselves are never taken from the store.

#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJStyledText.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJPagePlugin.h"

#include <QSet>

namespace {

const QString kValue = QStringLiteral("value");
const QString kProperty = QStringLiteral("property");
const QString kGid = QStringLiteral("gid");

// The fields that link a node to the store; the system never broadcasts them,
// so a store entry naming one is foreign.
bool isGlobalLinkName(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("globalContentId"), QStringLiteral("globalContent"), QStringLiteral("globalProperties"),
        QStringLiteral("globalPropertiesId"), QStringLiteral("globalValue"), QStringLiteral("globalKeyPath")};
    static const QString customPrefix = QStringLiteral("custom.");
    return names.contains(name.startsWith(customPrefix) ? name.mid(customPrefix.size()) : name);
}

bool isStyledText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJStyledText>();
}

} // namespace

std::shared_ptr<QJGlobalController> QJNode::globalController() const
{
    const auto page = plugin();
    return page ? page->globalController() : nullptr;
}

std::optional<QVariantMap> QJNode::propertiesForGid(const QString &gid) const
{
    const auto store = globalController();
    if (!store)
        return std::nullopt;
    return store->propertiesForGid(gid);
}

// Broadcasting ---------------------------------------------------------------------

void QJNode::broadcastGlobalPropertyForKeyPath(const QVariant &value, const QString &keyPath)
{
    if (!m_globalProperties)
        return;
    if (const auto store = globalController())
        store->setValue(value, keyPath, globalPropertiesId());
}

void QJNode::broadcastGlobalContent()
{
    if (!m_globalContent)
        return;
    if (const auto store = globalController())
        store->setValue(attributedText(), QJGlobalController::contentProperty(), globalContentId());
}

// Setting up -------------------------------------------------------------------------

void QJNode::setupGlobals()
{
    setupGlobalProperties();
    setupGlobalContent();
    for (const auto &child : _children())
        child->setupGlobals();
}

void QJNode::setupGlobalProperties()
{
    if (globalPropertiesId().isEmpty())
        return;
    if (const auto properties = propertiesForGid(globalPropertiesId())) {
        QVariantMap applicable;
        for (auto it = properties->cbegin(); it != properties->cend(); ++it) {
            if (isGlobalLinkName(it.key()))
                QJLog::log("setupGlobalProperties",
                           QStringLiteral("the store's %1 of %2 is not applied").arg(it.key(), globalPropertiesId()));
            else
                applicable.insert(it.key(), it.value());
        }
        configureWithDictionary(applicable, false);
    }
    // Linked even without a store: a node read from an archive with a gid is linked.
    m_globalProperties = true;
}

void QJNode::setupGlobalContent()
{
    if (!m_globalContent || globalContentId().isEmpty())
        return;
    const auto properties = propertiesForGid(globalContentId());
    if (!properties || !properties->contains(QJGlobalController::contentProperty()))
        return;
    const QVariant content = properties->value(QJGlobalController::contentProperty());
    if (!isStyledText(content)) {
        QJLog::log("setupGlobalContent",
                   QStringLiteral("the content of %1 is no styled text; ignored").arg(globalContentId()));
        return;
    }
    rare().attributedText = content;
}

// Handlers -------------------------------------------------------------------------
// Every node receives every change, so the cheap field tests come first and the
// store lookup last.

void QJNode::globalPropertyChanged(const QJNotification &notification)
{
    if (!m_globalProperties || notification.userInfo.isEmpty())
        return;
    const QVariantMap &info = notification.userInfo;
    if (info.value(kGid).toString() != globalPropertiesId() || !info.contains(kProperty) || !info.contains(kValue))
        return;
    const auto store = globalController();
    if (!store || notification.object != store.get())
        return;
    const QString property = info.value(kProperty).toString();
    if (isGlobalLinkName(property)) {
        QJLog::log("globalPropertyChanged",
                   QStringLiteral("the store's %1 of %2 is not applied").arg(property, globalPropertiesId()));
        return;
    }
    setValueForKeyPath(info.value(kValue), property);
    flushInnerCache();
    setNeedsRefresh();
    if (const auto page = plugin())
        page->broadcastPluginChanged();
}

void QJNode::globalContentChanged(const QJNotification &notification)
{
    if (!m_globalContent || notification.userInfo.isEmpty())
        return;
    const QVariantMap &info = notification.userInfo;
    if (info.value(kGid).toString() != globalContentId() || !info.contains(kValue))
        return;
    const auto store = globalController();
    if (!store || notification.object != store.get())
        return;
    const QVariant content = info.value(kValue);
    if (!isStyledText(content)) {
        QJLog::log("globalContentChanged",
                   QStringLiteral("the content of %1 is no styled text; ignored").arg(globalContentId()));
        return;
    }
    rare().attributedText = content;
    // Only the node's own element, the inner one: the outer one also holds the
    // frame the editor draws around it.
    if (const auto editor = nodeController())
        editor->replaceInnerHTML(innerElementId(), QString());
    flushInnerCache();
    setNeedsRefresh();
    if (const auto page = plugin())
        page->broadcastPluginChanged();
}
