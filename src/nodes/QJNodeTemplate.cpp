// The node's operations of the template language and of its values: each
// delegates to src/nodes/template with the node as context and value source.

#include "QJNode.h"

#include "QJChildTokens.h"
#include "QJNodeTokens.h"
#include "QJPagePlugin.h"

#include "foundation/NSURL.h"
#include "host/RWPage.h"
#include "nodes/QJCairnsImageSaving.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/template/QJTemplateContext.h"
#include "nodes/template/QJTemplateEngine.h"
#include "nodes/template/QJTemplateValueFormatter.h"
#include "nodes/template/QJTemplateValueSource.h"

namespace {

// The node seen by the passes and the formatter. The image store is the page
// root's; the other services (bookmarks, published and rendered images,
// fetched content) keep the source's answers of none until the node has its own.
class NodeTemplateSource : public QJTemplateContext, public QJTemplateValueSource
{
public:
    // hideChildTokens: for the node's own markup, whose children are placed
    // after the pass; a value must not take a child's place.
    explicit NodeTemplateSource(const QJNode &node, bool hideChildTokens = false)
        : m_node(node)
        , m_hideChildTokens(hideChildTokens)
    {
    }

    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                            const QString &path) override
    {
        // The formatter runs over this same source, so its lookups come back through these
        // overrides. A null value passes through unchanged, so callers can still tell no value
        // from an empty one.
        const QString value = QJTemplateValueFormatter(*this).stringForCustom(key, modifiers, forPublish, path);
        return m_hideChildTokens && !value.isNull() ? QJChildTokens::hideTokens(value) : value;
    }

    bool isPreviewMode() const override { return m_node.isPreviewMode(); }

    // A key the custom values lack gives an invalid variant.
    QVariant customValue(const QString &key) const override { return m_node.custom().value(key); }
    QVariantMap customItemForKey(const QString &key) const override { return m_node.customItemForKey(key); }
    QVariantMap exportParameterDictionary() const override
    {
        const auto plugin = m_node.plugin();
        // No plugin, or export parameters that are not set, both give an empty map.
        return plugin ? plugin->exportParams().value_or(QVariantMap()) : QVariantMap();
    }
    std::shared_ptr<RWPage> hostPage() const override
    {
        const auto page = m_node.plugin();
        return page ? page->hostPage() : nullptr;
    }
    QString filesFolderName() const override { return m_node.filesFolderName(); }
    QString pageGuid() const override
    {
        const auto page = m_node.plugin();
        // Without a plugin the guid is the empty, not null, text.
        return page ? page->guid() : QStringLiteral("");
    }
    QString nodeUid() const override { return m_node.uid(); }
    // The page root's image store maps an address to the stored file (a node
    // without one is logged by sandwichController).
    QUrl urlForUrl(const QUrl &url) const override
    {
        const auto store = m_node.sandwichController();
        // Without an image store the address maps to an empty URL.
        return store ? store->urlForUrl(url) : QUrl();
    }

    // Bookmarks are resolved without the node; the source only forwards.
    QUrl URLWithBookmark(const QByteArray &bookmark) const override { return NSURL::URLWithBookmark(bookmark); }
    // Rendering fills the node's picture cache and writes its files; the
    // node's values stay as they are.
    QString publishedImageSrcForKey(const QString &key, const QString &path) override
    {
        // Forwards to the node's own method; the cast lets a source that holds the node as const
        // reach it.
        return const_cast<QJNode &>(m_node).publishedImageSrcForKey(key, path);
    }
    void reportCloudReadFailure(const QString &key, const QString &address, const QString &reason) override
    {
        // Reported with this node, so the problem names its block; the address loses its user info
        // there.
        QJNodeProblems::reportCloudRead(m_node, key, address, reason);
    }
    QString bitmapUUIDForKey(const QString &key) override
    {
        const auto bitmap = const_cast<QJNode &>(m_node).bitmapForKey(key);
        // No bitmap for the key gives a null uuid text.
        return bitmap ? bitmap->uuid : QString();
    }

private:
    // Held by reference: every source here is made on the stack inside a call on the node and ends
    // with that call.
    const QJNode &m_node;
    const bool m_hideChildTokens;
};

} // namespace

int QJNode::replaceSmartInfoIn(QString &text, bool forPublish, const QString &path)
{
    // The default source leaves child tokens in values visible.
    NodeTemplateSource source(*this);
    return QJTemplateEngine::replaceSmartInfoIn(text, source, forPublish, path);
}

// Same source as replaceSmartInfoIn; only the engine entry point differs.
int QJNode::replaceSmartInfoUntilDone(QString &text, bool forPublish, const QString &path)
{
    NodeTemplateSource source(*this);
    return QJTemplateEngine::replaceSmartInfoUntilDone(text, source, forPublish, path);
}

int QJNode::replaceStringExpressionsIn(QString &text) const
{
    // This pass and the three below it take no node values, so no source is built for them.
    return QJTemplateEngine::replaceStringExpressionsIn(text);
}

int QJNode::replaceBinaryIntegerExpressionsIn(QString &text) const
{
    return QJTemplateEngine::replaceBinaryIntegerExpressionsIn(text);
}

int QJNode::replaceExpressionsIn(QString &text) const
{
    return QJTemplateEngine::replaceExpressionsIn(text);
}

int QJNode::replaceEditConditionsIn(QString &text, bool forEditMode) const
{
    return QJTemplateEngine::replaceEditConditionsIn(text, forEditMode);
}

int QJNode::replacePreviewConditionsIn(QString &text, bool forEditMode) const
{
    // The preview and publish condition passes read values, so a temporary source lives for the
    // duration of the call.
    return QJTemplateEngine::replacePreviewConditionsIn(text, forEditMode, NodeTemplateSource(*this));
}

int QJNode::replacePublishConditionsIn(QString &text, bool forEditMode) const
{
    return QJTemplateEngine::replacePublishConditionsIn(text, forEditMode, NodeTemplateSource(*this));
}

void QJNode::replaceConditionalsIn(QString &text, bool forPublish) const
{
    QJTemplateEngine::replaceConditionalsIn(text, forPublish, NodeTemplateSource(*this));
}

void QJNode::setCustomItem(const QString &identifier, const QVariant &value, const QString &property)
{
    // Works on a copy of the list. The first map whose "id" is the string identifier gets the
    // property, and the whole list is written back once. Entries that are not maps, ids that are
    // not strings and a missing match change nothing. E.g. [{id: "size", default: 3}] with
    // ("size", 5, "default") becomes [{id: "size", default: 5}].
    QVariantList items = customItems();
    for (QVariant &item : items) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap definition = item.toMap();
        const QVariant id = definition.value(QStringLiteral("id"));
        if (id.typeId() != QMetaType::QString || id.toString() != identifier)
            continue;
        definition.insert(property, value);
        // definition is a copy, so it must be stored back into the list entry before the list is
        // written.
        item = definition;
        setCustomItems(items);
        // Returning here means only the first matching item changes, even if ids repeat.
        return;
    }
}

QString QJNode::stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                                const QString &path)
{
    // Each formatter call builds a fresh source and formatter, so nothing carries over from one
    // call to the next.
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustom(key, modifiers, forPublish, path);
}

QString QJNode::stringForCustomWithUnencodedString(const QString &key, const QString &text,
                                                   const QVariantMap &modifiers)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithUnencodedString(key, text, modifiers);
}

QString QJNode::stringForCustomWithNumber(const QString &key, const QVariant &number)
{
    NodeTemplateSource source(*this);
    // Numbers, flags, floats, colors, links and URLs each reach the formatter's matching method as
    // given, with this node as source.
    return QJTemplateValueFormatter(source).stringForCustomWithNumber(key, number);
}

QString QJNode::stringForCustomWithBOOL(const QString &key, bool flag)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithBOOL(key, flag);
}

QString QJNode::stringForCustomWithFloat(const QString &key, float value)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithFloat(key, value);
}

QString QJNode::stringForCustomWithColor(const QString &key, const QColor &color, const QVariantMap *modifiers)
{
    NodeTemplateSource source(*this);
    // The color modifiers are forwarded as the pointer given, null included.
    return QJTemplateValueFormatter(source).stringForCustomWithColor(key, color, modifiers);
}

QString QJNode::stringForCustomWithLink(const QString &key, const QVariant &link, const QVariantMap &modifiers)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithLink(key, link, modifiers);
}

QString QJNode::stringForCustomWithURL(const QString &key, const QUrl &url, bool forPublish, const QString &path)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithURL(key, url, forPublish, path);
}

QString QJNode::stringForCustomWithDictionary(const QString &key, const QVariantMap &definition,
                                              const QVariantMap &modifiers, bool forPublish, const QString &path)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithDictionary(key, definition, modifiers, forPublish,
                                                                          path);
}

QString QJNode::stringForCustomWithCloudURL(const QString &key, const QVariantMap &modifiers, const QString &address)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).stringForCustomWithCloudURL(key, modifiers, address);
}

QVariant QJNode::valueForMath(const QVariantMap &definition)
{
    NodeTemplateSource source(*this);
    // As with the formatters above, a fresh source gives the evaluation this node as its context.
    return QJTemplateValueFormatter(source).valueForMath(definition);
}

float QJNode::floatForMath(const QVariantMap &definition)
{
    NodeTemplateSource source(*this);
    return QJTemplateValueFormatter(source).floatForMath(definition);
}

// The fixed-token passes with this node as their context (QJNodeTokens).

QString QJNode::templateString(const QString &text, const QString &path) const
{
    // templateString leaves child tokens in values visible, unlike publishString.
    NodeTemplateSource source(*this);
    return QJNodeTokens(*this, source).templateString(text, path);
}

void QJNode::templatePreviewString(QString &text, const std::shared_ptr<QJSlice> &slice,
                                   bool beforeChildTokens) const
{
    // beforeChildTokens becomes hideChildTokens; innerPreview passes true, since it places the
    // children afterwards.
    NodeTemplateSource source(*this, beforeChildTokens);
    QJNodeTokens(*this, source).templatePreviewString(text, slice);
}

// Its one caller places the children next.
QString QJNode::publishString(const QString &prefix, bool addIndents) const
{
    NodeTemplateSource source(*this, true);
    return QJNodeTokens(*this, source).publishString(prefix, addIndents);
}
