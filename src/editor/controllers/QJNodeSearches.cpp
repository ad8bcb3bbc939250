/*
 * Answers where a node sits in the page tree by following parent, sibling and child links. Most
 * searches climb from a node through _parent() until a test passes or the walk runs past the root.
 * firstSelectable holds the step-by-step walk that the selectable ancestor and sibling searches
 * share, each passing the link it follows.
 */
#include "editor/controllers/QJNodeSearches.h"

#include "nodes/QJNode.h"

namespace {

// The first selectable node of the chain from start on, each next one given by step.
template <class Step>
std::shared_ptr<QJNode> firstSelectable(std::shared_ptr<QJNode> start, Step step)
{
    // The start itself is tested first, and a none start answers none at once.
    for (auto current = std::move(start); current; current = step(*current)) {
        if (current->isSelectable())
            return current;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<QJNode> QJNodeSearches::nodeWithUid(const std::shared_ptr<QJNode> &root, const QString &uid)
{
    // A node whose uid was never set would answer an empty uid.
    if (!root || uid.isEmpty())
        return nullptr;
    return root->childWithUid(uid);
}

std::shared_ptr<QJNode> QJNodeSearches::selectableContainerOf(const std::shared_ptr<QJNode> &node)
{
    // A selectable node answers itself, so the climb only runs for one that is not selectable.
    if (!node || node->isSelectable())
        return node;
    return selectableParentOf(node);
}

std::shared_ptr<QJNode> QJNodeSearches::selectableParentOf(const std::shared_ptr<QJNode> &node)
{
    // The walk begins at the parent, so the node itself is never the answer.
    return firstSelectable(node ? node->_parent() : nullptr, [](const QJNode &n) { return n._parent(); });
}

std::shared_ptr<QJNode> QJNodeSearches::selectableChildOf(const std::shared_ptr<QJNode> &node)
{
    const auto first = node ? node->firstChild() : nullptr;
    if (!first)
        return nullptr;
    // Siblings before depth: a block further along this level wins over one
    // nested inside the first child.
    if (first->isSelectable())
        return first;
    // Example: children A (not selectable, holding a selectable A1) and B (selectable) answer B,
    // because later siblings on this level are tried before any descent.
    if (auto sibling = selectableNextSiblingOf(first))
        return sibling;
    // The descent covers every child, the first one included, each searched the same way in order.
    for (const auto &child : node->_children()) {
        if (auto found = selectableChildOf(child))
            return found;
    }
    return nullptr;
}

std::shared_ptr<QJNode> QJNodeSearches::selectableNextSiblingOf(const std::shared_ptr<QJNode> &node)
{
    return firstSelectable(node ? node->nextSibling() : nullptr, [](const QJNode &n) { return n.nextSibling(); });
}

std::shared_ptr<QJNode> QJNodeSearches::selectablePrevSiblingOf(const std::shared_ptr<QJNode> &node)
{
    return firstSelectable(node ? node->prevSibling() : nullptr, [](const QJNode &n) { return n.prevSibling(); });
}

std::shared_ptr<QJNode> QJNodeSearches::draggableParentOf(const std::shared_ptr<QJNode> &node)
{
    for (auto current = node; current; current = current->_parent()) {
        const auto parent = current->_parent();
        // The root ends the walk with none: a node with no parent is never draggable, however
        // selectable it is.
        if (!parent)
            return nullptr;
        // A selectable node inside a fixed template is passed over, and the climb tries its
        // parent.
        if (current->isSelectable() && parent->templateMutable())
            return current;
    }
    return nullptr;
}

std::shared_ptr<QJNode> QJNodeSearches::firstFreeContainerOfNode(const std::shared_ptr<QJNode> &node)
{
    for (auto current = node; current; current = current->_parent()) {
        // The node itself is tried first, and all three conditions must hold together.
        if (!current->isFull() && current->templateMutable() && !current->isInsideLockedNode())
            return current;
    }
    return nullptr;
}

std::shared_ptr<QJNode> QJNodeSearches::childOfNodeAroundNode(const std::shared_ptr<QJNode> &parent,
                                                              const std::shared_ptr<QJNode> &below)
{
    // A node is never its own child here, and none on either side answers none.
    if (!parent || !below || parent == below)
        return nullptr;
    for (auto current = below; current; current = current->_parent()) {
        // Example: with below X, X's parent Y and Y's parent P, asking for P's child answers Y; if
        // the climb runs past the root without meeting P, the answer is none.
        if (current->_parent() == parent)
            return current;
    }
    return nullptr;
}

std::shared_ptr<QJNode> QJNodeSearches::parentOfNodeWithTag(const std::shared_ptr<QJNode> &node, const QString &tag)
{
    // Only a null tag is turned away; an empty one is compared like any other.
    if (tag.isNull())
        return nullptr;
    for (auto current = node; current; current = current->_parent()) {
        if (current->tag() == tag)
            return current;
    }
    return nullptr;
}

std::shared_ptr<QJNode> QJNodeSearches::sliceOfNode(const std::shared_ptr<QJNode> &node)
{
    // The node itself counts, so a slice answers itself.
    return parentOfNodeWithTag(node, QStringLiteral("slice"));
}
