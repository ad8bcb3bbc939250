/*
 * Repeats QJNode's navigation, edit and count operations as static functions that take the node as
 * owner and reach its children list, parent link and locked flag directly. Several hand work back
 * to QJNode members. childWithUid recurses through child->childWithUid, nodeCount through
 * child->nodeCount, removeNode calls node->removeFromParent, and placeNode calls owner.addNode and
 * owner.freeContainerWithIndex. Below the first level those results therefore come from QJNode's
 * own versions, so both sets must keep the same rules.
 */
#include "nodes/QJNodeTreeEditor.h"

#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

// Navigation --------------------------------------------------------------------

std::shared_ptr<QJNode> QJNodeTreeEditor::firstChild(const QJNode &owner)
{
    return owner.m_children.isEmpty() ? nullptr : owner.m_children.first();
}

std::shared_ptr<QJNode> QJNodeTreeEditor::lastChild(const QJNode &owner)
{
    return owner.m_children.isEmpty() ? nullptr : owner.m_children.last();
}

// Pointer identity only; returns -1 when the child is not directly under owner.
qsizetype QJNodeTreeEditor::indexOfChild(const QJNode &owner, const QJNode *child)
{
    for (qsizetype i = 0; i < owner.m_children.size(); ++i) {
        if (owner.m_children.at(i).get() == child)
            return i;
    }
    return -1;
}

// Gives nullptr for a parentless owner (index -1) and for the first child (index 0).
std::shared_ptr<QJNode> QJNodeTreeEditor::prevSibling(const QJNode &owner)
{
    const auto parent = owner._parent();
    const qsizetype index = parent ? indexOfChild(*parent, &owner) : -1;
    return index > 0 ? parent->m_children.at(index - 1) : nullptr;
}

// Gives nullptr for the last child: with two children and owner at index 1, 2 < 2 fails.
std::shared_ptr<QJNode> QJNodeTreeEditor::nextSibling(const QJNode &owner)
{
    const auto parent = owner._parent();
    const qsizetype index = parent ? indexOfChild(*parent, &owner) : -1;
    return index >= 0 && index + 1 < parent->m_children.size() ? parent->m_children.at(index + 1) : nullptr;
}

// Checks owner first, then each child's subtree in order, returning the first match in document
// order.
std::shared_ptr<QJNode> QJNodeTreeEditor::childWithUid(QJNode &owner, const QString &uid)
{
    if (owner.uid() == uid)
        return owner.shared_from_this();
    for (const auto &child : std::as_const(owner.m_children)) {
        if (auto found = child->childWithUid(uid))
            return found;
    }
    return nullptr;
}

// Includes node itself, so owner is reported as an ancestor of itself.
bool QJNodeTreeEditor::isAncestorOf(const QJNode &owner, const std::shared_ptr<const QJNode> &node)
{
    for (auto current = node; current; current = current->_parent()) {
        if (current.get() == &owner)
            return true;
    }
    return false;
}

// The walk begins at the parent, so owner's own lock flag is not consulted.
bool QJNodeTreeEditor::isInsideLockedNode(const QJNode &owner)
{
    for (auto ancestor = owner._parent(); ancestor; ancestor = ancestor->_parent()) {
        if (ancestor->m_locked)
            return true;
    }
    return false;
}

// Edits -------------------------------------------------------------------------

bool QJNodeTreeEditor::acceptsChild(const QJNode &owner, const std::shared_ptr<QJNode> &node, const char *operation)
{
    if (!node) {
        QJLog::log(operation, QStringLiteral("no node to insert"));
        return false;
    }
    // A node inside its own subtree would own itself: refuse rather than leak a cycle.
    if (node->isAncestorOf(owner.shared_from_this())) {
        QJLog::log(operation, QStringLiteral("%1 cannot be placed inside itself").arg(node->description()));
        return false;
    }
    return true;
}

// The index must be within 0..size of owner's children; the callers derive it from an anchor index
// or the size.
void QJNodeTreeEditor::insertChildAt(QJNode &owner, const std::shared_ptr<QJNode> &node, qsizetype index)
{
    owner.flushInnerCache();
    owner.m_children.insert(index, node);
    node->m_parent = owner.weak_from_this();
    owner.setNeedsRefresh();
    if (const auto root = owner.editorRoot())
        root->setNeedsRefresh();
    owner.clearCachedSlices();
}

void QJNodeTreeEditor::insertNodeBeside(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                        const std::shared_ptr<QJNode> &anchor,
                                        qsizetype offset, const char *operation)
{
    const qsizetype index = indexOfChild(owner, anchor.get());
    if (index < 0 || !anchor) {
        QJLog::log(operation, QStringLiteral("the anchor is not a child of %1").arg(owner.description()));
        return;
    }
    // A node placed beside itself keeps its position and only takes owner's plugin.
    if (node == anchor) {
        node->setPlugin(owner.plugin());
        return;
    }
    if (!acceptsChild(owner, node, operation))
        return;
    node->setPlugin(owner.plugin());
    insertChildAt(owner, node, index + offset);
}

void QJNodeTreeEditor::insertNodeBefore(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                        const std::shared_ptr<QJNode> &anchor)
{
    insertNodeBeside(owner, node, anchor, 0, "insertNodeBefore");
}

void QJNodeTreeEditor::insertNodeAfter(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                       const std::shared_ptr<QJNode> &anchor)
{
    insertNodeBeside(owner, node, anchor, 1, "insertNodeAfter");
}

void QJNodeTreeEditor::addNode(QJNode &owner, const std::shared_ptr<QJNode> &node)
{
    if (!acceptsChild(owner, node, "addNode"))
        return;
    node->setPlugin(owner.plugin());
    insertChildAt(owner, node, owner.m_children.size());
}

void QJNodeTreeEditor::replaceChildNode(QJNode &owner, const std::shared_ptr<QJNode> &oldNode,
                                        const std::shared_ptr<QJNode> &newNode)
{
    // A null or foreign old node is logged and nothing changes; a null new node is refused by
    // acceptsChild.
    const qsizetype index = indexOfChild(owner, oldNode.get());
    if (index < 0 || !oldNode) {
        QJLog::log("replaceChildNode", QStringLiteral("the old node is not a child of %1").arg(owner.description()));
        return;
    }
    if (newNode == oldNode || !acceptsChild(owner, newNode, "replaceChildNode"))
        return;
    newNode->setPlugin(owner.plugin());
    owner.flushInnerCache();
    // New goes in after old before old is removed, so it lands at old's index: [X, Old] becomes
    // [X, Old, New], then [X, New].
    owner.m_children.insert(index + 1, newNode);
    newNode->m_parent = owner.weak_from_this();
    owner.m_children.removeAt(index);
    oldNode->m_parent.reset();
    owner.clearCachedSlices();
}

void QJNodeTreeEditor::removeFromParent(QJNode &owner)
{
    const auto parent = owner._parent();
    if (!parent)
        return;
    owner.flushInnerCache();
    owner.m_parent.reset();
    // self keeps owner alive while the parent's list drops what may be its last reference.
    const qsizetype index = indexOfChild(*parent, &owner);
    // Keep the node alive while the parent lets go of it (the caller may hold
    // it only through the parent).
    const auto self = owner.shared_from_this();
    if (index >= 0)
        parent->m_children.removeAt(index);
    parent->setNeedsRefresh();
    if (const auto root = parent->editorRoot())
        root->setNeedsRefresh();
    parent->clearCachedSlices();
}

void QJNodeTreeEditor::removeNode(const std::shared_ptr<QJNode> &node)
{
    if (node)
        node->removeFromParent();
}

// Iterates a copy because the list passed in may be a children list that shrinks with each
// removal.
void QJNodeTreeEditor::removeNodes(const QJNode::NodeList &nodes)
{
    // A copy: the caller's list may be a child list that shrinks as we go.
    const QJNode::NodeList copy = nodes;
    for (const auto &node : copy)
        QJNode::removeNode(node);
}

// Only container children advance seen, so index 0 means the first container among the children,
// whatever precedes it.
std::shared_ptr<QJNode> QJNodeTreeEditor::freeContainerWithIndex(const QJNode &owner, int index)
{
    int seen = 0;
    for (const auto &child : owner.m_children) {
        if (!std::dynamic_pointer_cast<QJNodeContainer>(child))
            continue;
        if (seen == index)
            return child;
        ++seen;
    }
    return nullptr;
}

// Falls back to the editor root when no container matches, and only logs when there is no root
// either.
void QJNodeTreeEditor::placeNode(QJNode &owner, const std::shared_ptr<QJNode> &node, int index)
{
    const auto root = owner.editorRoot();
    if (root.get() == &owner) {
        owner.addNode(node);
        return;
    }
    if (const auto container = owner.freeContainerWithIndex(index))
        container->addNode(node);
    else if (root)
        root->addNode(node);
    else
        QJLog::log("placeNode", QStringLiteral("no container %1 and no page root").arg(index));
}

// Counts ------------------------------------------------------------------------

namespace {

// A matching node counts as 1 and its subtree is not searched, so matches nested in matches are
// skipped.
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

// The count includes owner itself, so a node with no children gives 1.
int QJNodeTreeEditor::nodeCount(const QJNode &owner)
{
    int count = 1;
    for (const auto &child : owner.m_children)
        count += child->nodeCount();
    return count;
}

int QJNodeTreeEditor::imageNodeCount(const QJNode &owner)
{
    return countOf<QJNodeImage>(owner);
}

int QJNodeTreeEditor::textNodeCount(const QJNode &owner)
{
    return countOf<QJNodeText>(owner);
}

int QJNodeTreeEditor::htmlNodeCount(const QJNode &owner)
{
    return countOf<QJNodeHTML>(owner);
}
