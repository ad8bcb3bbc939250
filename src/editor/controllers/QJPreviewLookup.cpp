/*
 * Maps between points in the preview, the mirrored page elements and the page's nodes. The
 * selection host turns a window point into a document point, and the mirror hit-tests it.
 * parentOfNodeWithProperty then climbs the mirror's parent links to an element tagged node or
 * slice, whose uid finds the node under the host's root. The reverse direction looks elements up
 * by the element ids a node reports. With no mirror set, every element lookup answers none.
 */
#include "editor/controllers/QJPreviewLookup.h"

#include "editor/controllers/QJNodeSearches.h"
#include "editor/controllers/QJSelectionHost.h"
#include "nodes/QJNode.h"

namespace {

// The mirrored value of an attribute; none for one the mirror does not carry
// or that is empty there.
std::optional<QString> attribute(const QJMirrorElement &element, const QString &name)
{
    QString value;
    // Only these four attributes are mirrored; any other name leaves the value empty.
    if (name == QLatin1String("id"))
        value = element.id;
    else if (name == QLatin1String("uid"))
        value = element.uid;
    else if (name == QLatin1String("tag"))
        value = element.tag;
    else if (name == QLatin1String("class"))
        value = element.className;
    // Empty and absent look the same, so a search for an empty value never matches.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

QJPreviewLookup::QJPreviewLookup(const QJSelectionHost &host)
    : m_host(host)
{
}

QJDOMElement QJPreviewLookup::rawDOMNodeAtPoint(QPointF windowPoint) const
{
    if (!m_mirror)
        return std::nullopt;
    // Hit tests need document coordinates, so the host converts the window point first.
    return m_mirror->hitTest(m_host.documentPointFromWindowPoint(windowPoint));
}

QJDOMElement QJPreviewLookup::parentOfNodeWithProperty(const QJDOMElement &element, const QString &name,
                                                       const QString &value) const
{
    QJDOMElement current = element;
    // The mirror's parent links come from the page: a loop ends the climb.
    for (int steps = 0; current && m_mirror && steps <= m_mirror->size(); ++steps) {
        // When an optional is compared with a string, none is never equal, so only a set, matching
        // attribute returns the element.
        if (attribute(*current, name) == value)
            return current;
        // A parent id the mirror does not hold gives none and ends the climb.
        current = current->parentId.isEmpty() ? std::nullopt : m_mirror->element(current->parentId);
    }
    return std::nullopt;
}

QJDOMElement QJPreviewLookup::parentOfNodeWithClassName(const QJDOMElement &element, const QString &className) const
{
    return parentOfNodeWithProperty(element, QStringLiteral("class"), className);
}

QJDOMElement QJPreviewLookup::DOMNodeAtPoint(QPointF windowPoint) const
{
    // The hit element may sit inside a block's markup; the climb returns the nearest enclosing
    // element, itself included, whose tag is node.
    return parentOfNodeWithProperty(rawDOMNodeAtPoint(windowPoint), QStringLiteral("tag"), QStringLiteral("node"));
}

QJDOMElement QJPreviewLookup::DOMNodeOfSliceAtPoint(QPointF windowPoint) const
{
    return parentOfNodeWithProperty(rawDOMNodeAtPoint(windowPoint), QStringLiteral("tag"), QStringLiteral("slice"));
}

std::shared_ptr<QJNode> QJPreviewLookup::nodeForDOMNode(const QJDOMElement &element) const
{
    // An element with an empty uid finds no node, since nodeWithUid turns empty uids away.
    return element ? nodeWithUid(element->uid) : nullptr;
}

std::shared_ptr<QJNode> QJPreviewLookup::nodeWithUid(const QString &uid) const
{
    return QJNodeSearches::nodeWithUid(m_host.rootNode(), uid);
}

std::shared_ptr<QJNode> QJPreviewLookup::nodeAtPoint(QPointF windowPoint) const
{
    return nodeForDOMNode(DOMNodeAtPoint(windowPoint));
}

std::shared_ptr<QJNode> QJPreviewLookup::sliceAtPoint(QPointF windowPoint) const
{
    return nodeForDOMNode(DOMNodeOfSliceAtPoint(windowPoint));
}

QJDOMElement QJPreviewLookup::domNodeForElementId(const QString &id) const
{
    if (!m_mirror)
        return std::nullopt;
    return m_mirror->element(id);
}

QJDOMElement QJPreviewLookup::domNodeForNode(const std::shared_ptr<QJNode> &node) const
{
    // These three lookups differ only in which of the node's element ids they use.
    return node ? domNodeForElementId(node->innerElementId()) : std::nullopt;
}

QJDOMElement QJPreviewLookup::outerDOMNodeForNode(const std::shared_ptr<QJNode> &node) const
{
    return node ? domNodeForElementId(node->outerElementId()) : std::nullopt;
}

QJDOMElement QJPreviewLookup::mezDOMNodeForNode(const std::shared_ptr<QJNode> &node) const
{
    return node ? domNodeForElementId(node->mezElementId()) : std::nullopt;
}

QRectF QJPreviewLookup::boxForNode(const std::shared_ptr<QJNode> &node) const
{
    const auto element = domNodeForNode(node);
    // Without a mirrored element the box is an empty QRectF.
    return element ? element->box : QRectF();
}

std::shared_ptr<QJNode> QJPreviewLookup::replaceableNodeAtPoint(QPointF windowPoint) const
{
    auto node = nodeAtPoint(windowPoint);
    // A locked block around it rules out replacement, even for a replaceable block.
    return node && node->isReplaceable() && !node->isInsideLockedNode() ? node : nullptr;
}

std::shared_ptr<QJNode> QJPreviewLookup::firstFreeContainerAtPoint(QPointF windowPoint) const
{
    if (auto free = QJNodeSearches::firstFreeContainerOfNode(nodeAtPoint(windowPoint)))
        return free;
    // When the block under the point has no free container around it, the search starts again from
    // the slice at that point.
    return QJNodeSearches::firstFreeContainerOfNode(sliceAtPoint(windowPoint));
}

std::shared_ptr<QJNode> QJPreviewLookup::childOfNodeAtPoint(const std::shared_ptr<QJNode> &parent,
                                                            QPointF windowPoint) const
{
    // The child is found around the slice at the point, not around the block under it.
    return QJNodeSearches::childOfNodeAroundNode(parent, sliceAtPoint(windowPoint));
}
