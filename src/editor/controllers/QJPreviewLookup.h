#pragma once

#include "editor/views/QJLayoutMirror.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QJNode;
class QJSelectionHost;

// A preview element as the editor sees it: read from the layout mirror, so
// the answers are those of the last snapshot the page script sent.
using QJDOMElement = std::optional<QJMirrorElement>;

// The ways the editor finds the node under a point of the preview, or the
// preview element of a node. Points are window points; each operation turns
// its point into a document point once, through the host. Without a mirror
// every lookup answers none.
class QJPreviewLookup
{
public:
    explicit QJPreviewLookup(const QJSelectionHost &host);

    void setMirror(const QJLayoutMirror *mirror) { m_mirror = mirror; }
    const QJLayoutMirror *mirror() const { return m_mirror; }

    // Points to preview elements.
    QJDOMElement rawDOMNodeAtPoint(QPointF windowPoint) const;
    // The element or its nearest mirrored ancestor whose attribute of that name
    // exists and equals value exactly. The mirror knows the attributes "id",
    // "uid", "tag" and "class" (an empty one reads as missing); any other name
    // answers none.
    QJDOMElement parentOfNodeWithProperty(const QJDOMElement &element, const QString &name,
                                          const QString &value) const;
    // The same with "class", compared as one whole string.
    QJDOMElement parentOfNodeWithClassName(const QJDOMElement &element, const QString &className) const;
    // The element under the point climbed to tag "node", or to tag "slice".
    QJDOMElement DOMNodeAtPoint(QPointF windowPoint) const;
    QJDOMElement DOMNodeOfSliceAtPoint(QPointF windowPoint) const;

    // Preview elements to nodes.
    std::shared_ptr<QJNode> nodeForDOMNode(const QJDOMElement &element) const;
    std::shared_ptr<QJNode> nodeWithUid(const QString &uid) const;
    std::shared_ptr<QJNode> nodeAtPoint(QPointF windowPoint) const;
    std::shared_ptr<QJNode> sliceAtPoint(QPointF windowPoint) const;

    // Nodes to preview elements.
    QJDOMElement domNodeForElementId(const QString &id) const;
    QJDOMElement domNodeForNode(const std::shared_ptr<QJNode> &node) const;
    QJDOMElement outerDOMNodeForNode(const std::shared_ptr<QJNode> &node) const;
    QJDOMElement mezDOMNodeForNode(const std::shared_ptr<QJNode> &node) const;
    // The inner element's box in document coordinates; the zero rectangle
    // without one.
    QRectF boxForNode(const std::shared_ptr<QJNode> &node) const;

    // Searches from a point.
    // The element under the point when it can be replaced by a drop.
    std::shared_ptr<QJNode> replaceableNodeAtPoint(QPointF windowPoint) const;
    // The free container around the element under the point, else around the
    // block under the point.
    std::shared_ptr<QJNode> firstFreeContainerAtPoint(QPointF windowPoint) const;
    // The child of parent that holds the block under the point.
    std::shared_ptr<QJNode> childOfNodeAtPoint(const std::shared_ptr<QJNode> &parent, QPointF windowPoint) const;

private:
    const QJSelectionHost &m_host;
    QPointer<const QJLayoutMirror> m_mirror;
};
