/*
 * Navigates and edits a tree in which each node holds its children through shared pointers and
 * reaches its parent through a weak pointer. Every insertion first passes acceptsChild, which
 * refuses a null node or a node that would end up inside its own subtree, then goes through
 * insertChildAt, which links the parent and marks the node and the editor root for refresh.
 * Removal unlinks from both sides and refreshes the former parent. The counts walk the subtree
 * recursively.
 */
#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

// Navigation --------------------------------------------------------------------

std::shared_ptr<QJNode> QJNode::firstChild() const
{
    return m_children.isEmpty() ? nullptr : m_children.first();
}

std::shared_ptr<QJNode> QJNode::lastChild() const
{
    return m_children.isEmpty() ? nullptr : m_children.last();
}

// Matches by pointer identity, not by uid, in time linear in the child count; -1 means the node is
// not a direct child.
qsizetype QJNode::indexOfChild(const QJNode *child) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i).get() == child)
            return i;
    }
    return -1;
}

// A node without a parent gets -1, and the first child gets 0; both give nullptr.
std::shared_ptr<QJNode> QJNode::prevSibling() const
{
    const auto parent = _parent();
    const qsizetype index = parent ? parent->indexOfChild(this) : -1;
    return index > 0 ? parent->m_children.at(index - 1) : nullptr;
}

// With three children and this node at index 2, 3 < 3 fails, so the last child gets nullptr.
std::shared_ptr<QJNode> QJNode::nextSibling() const
{
    const auto parent = _parent();
    const qsizetype index = parent ? parent->indexOfChild(this) : -1;
    return index >= 0 && index + 1 < parent->m_children.size() ? parent->m_children.at(index + 1) : nullptr;
}

// Preorder depth-first: the node itself is checked before its children, so the first match in
// document order wins.
std::shared_ptr<QJNode> QJNode::childWithUid(const QString &uid)
{
    if (m_uid == uid)
        return shared_from_this();
    for (const auto &child : std::as_const(m_children)) {
        if (auto found = child->childWithUid(uid))
            return found;
    }
    return nullptr;
}

// Climbs from the given node through its parents, so a node counts as its own ancestor;
// acceptsChild relies on this to refuse inserting a node into itself.
bool QJNode::isAncestorOf(const std::shared_ptr<const QJNode> &node) const
{
    for (auto current = node; current; current = current->_parent()) {
        if (current.get() == this)
            return true;
    }
    return false;
}

// Starts at the parent, so a locked node is not itself counted as inside a locked node.
bool QJNode::isInsideLockedNode() const
{
    for (auto ancestor = _parent(); ancestor; ancestor = ancestor->_parent()) {
        if (ancestor->m_locked)
            return true;
    }
    return false;
}

// Edits -------------------------------------------------------------------------

bool QJNode::acceptsChild(const std::shared_ptr<QJNode> &node, const char *operation) const
{
    if (!node) {
        QJLog::log(operation, QStringLiteral("no node to insert"));
        return false;
    }
    // A node inside its own subtree would own itself: refuse rather than leak a cycle.
    if (node->isAncestorOf(shared_from_this())) {
        QJLog::log(operation, QStringLiteral("%1 cannot be placed inside itself").arg(node->description()));
        return false;
    }
    return true;
}

// The index must lie in 0..size; callers pass an anchor index plus 0 or 1, or the current size.
void QJNode::insertChildAt(const std::shared_ptr<QJNode> &node, qsizetype index)
{
    flushInnerCache();
    m_children.insert(index, node);
    node->m_parent = weak_from_this();
    setNeedsRefresh();
    if (const auto root = editorRoot())
        root->setNeedsRefresh();
    clearCachedSlices();
}

void QJNode::insertNodeBeside(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor,
                              qsizetype offset, const char *operation)
{
    const qsizetype index = indexOfChild(anchor.get());
    // A null anchor or one not listed here is logged and ignored, so nothing is inserted.
    if (index < 0 || !anchor) {
        QJLog::log(operation, QStringLiteral("the anchor is not a child of %1").arg(description()));
        return;
    }
    // Putting the anchor beside itself leaves the list unchanged and only hands it this node's
    // plugin.
    if (node == anchor) {
        node->setPlugin(plugin());
        return;
    }
    if (!acceptsChild(node, operation))
        return;
    node->setPlugin(plugin());
    insertChildAt(node, index + offset);
}

void QJNode::insertNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    insertNodeBeside(node, anchor, 0, "insertNodeBefore");
}

void QJNode::insertNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    insertNodeBeside(node, anchor, 1, "insertNodeAfter");
}

void QJNode::addNode(const std::shared_ptr<QJNode> &node)
{
    if (!acceptsChild(node, "addNode"))
        return;
    node->setPlugin(plugin());
    insertChildAt(node, m_children.size());
}

void QJNode::replaceChildNode(const std::shared_ptr<QJNode> &oldNode, const std::shared_ptr<QJNode> &newNode)
{
    // Unlike insertChildAt, this path marks nothing for refresh.
    const qsizetype index = indexOfChild(oldNode.get());
    if (index < 0 || !oldNode) {
        QJLog::log("replaceChildNode", QStringLiteral("the old node is not a child of %1").arg(description()));
        return;
    }
    if (newNode == oldNode || !acceptsChild(newNode, "replaceChildNode"))
        return;
    newNode->setPlugin(plugin());
    flushInnerCache();
    // Inserting after the old node and then removing it leaves the new one at the old index: [A,
    // Old, B] with index 1 becomes [A, Old, New, B], then [A, New, B].
    m_children.insert(index + 1, newNode);
    newNode->m_parent = weak_from_this();
    m_children.removeAt(index);
    oldNode->m_parent.reset();
    clearCachedSlices();
}

void QJNode::removeFromParent()
{
    const auto parent = _parent();
    if (!parent)
        return;
    flushInnerCache();
    // The parent link is cleared before the list entry goes, and self holds a reference until the
    // method returns.
    m_parent.reset();
    const qsizetype index = parent->indexOfChild(this);
    // Keep the node alive while the parent lets go of it (the caller may hold
    // it only through the parent).
    const auto self = shared_from_this();
    if (index >= 0)
        parent->m_children.removeAt(index);
    parent->setNeedsRefresh();
    if (const auto root = parent->editorRoot())
        root->setNeedsRefresh();
    parent->clearCachedSlices();
}

void QJNode::removeNode(const std::shared_ptr<QJNode> &node)
{
    if (node)
        node->removeFromParent();
}

void QJNode::removeNodes(const NodeList &nodes)
{
    // A copy: the caller's list may be a child list that shrinks as we go.
    const NodeList copy = nodes;
    for (const auto &node : copy)
        removeNode(node);
}

// The index counts only container children: in [Text, Container, Image, Container], index 1 finds
// the second container; nullptr when there are fewer.
std::shared_ptr<QJNode> QJNode::freeContainerWithIndex(int index) const
{
    int seen = 0;
    for (const auto &child : m_children) {
        if (!std::dynamic_pointer_cast<QJNodeContainer>(child))
            continue;
        if (seen == index)
            return child;
        ++seen;
    }
    return nullptr;
}

// On the editor root the node is added directly; elsewhere it goes into the index-th container
// child, else into the root, and is only logged when neither exists.
void QJNode::placeNode(const std::shared_ptr<QJNode> &node, int index)
{
    const auto root = editorRoot();
    if (root.get() == this) {
        addNode(node);
        return;
    }
    if (const auto container = freeContainerWithIndex(index))
        container->addNode(node);
    else if (root)
        root->addNode(node);
    else
        QJLog::log("placeNode", QStringLiteral("no container %1 and no page root").arg(index));
}

// Counts ------------------------------------------------------------------------

namespace {

// Stops at a matching node without descending, so a match nested inside another match is not
// counted.
template <class Kind>
int countOf(const QJNode &node)
{
    if (dynamic_cast<const Kind *>(&node))
        return 1;
    int count = 0;
    for (const auto &child : node._children())
        count += countOf<Kind>(*child);
    return count;
}

} // namespace

// Counts this node plus every descendant, so a leaf gives 1.
int QJNode::nodeCount() const
{
    int count = 1;
    for (const auto &child : m_children)
        count += child->nodeCount();
    return count;
}

int QJNode::imageNodeCount() const
{
    return countOf<QJNodeImage>(*this);
}

int QJNode::textNodeCount() const
{
    return countOf<QJNodeText>(*this);
}

int QJNode::htmlNodeCount() const
{
    return countOf<QJNodeHTML>(*this);
}
