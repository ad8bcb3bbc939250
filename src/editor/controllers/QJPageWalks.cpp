/*
 * Runs one operation over a page tree in one of two orders. makeChildrenOf hands each child to the
 * node's own walk, which visits a node before its children. childrenFirst recurses so that each
 * child's whole subtree is done before the child. The public walks pair these orders with
 * flushing, redrawing, cancelling preview updates and clearing hover state, adding the root last
 * where they cover it.
 */
#include "editor/controllers/QJPageWalks.h"

#include "nodes/QJNode.h"

void QJPageWalks::makeChildrenOf(const std::shared_ptr<QJNode> &node, const Operation &operation)
{
    if (!node)
        return;
    // The node's own walk visits each node before its children.
    for (const auto &child : node->_children())
        child->makeChildrenPerformSelector(operation);
}

void QJPageWalks::makeAllChildrenPerformSelector(const std::shared_ptr<QJNode> &root, const Operation &operation)
{
    if (!root)
        return;
    // The root runs after every descendant, even though each child runs before its own children.
    makeChildrenOf(root, operation);
    operation(*root);
}

void QJPageWalks::flush(const std::shared_ptr<QJNode> &root)
{
    makeAllChildrenPerformSelector(root, [](QJNode &node) { node.flushCaches(); });
}

void QJPageWalks::childrenFirst(const std::shared_ptr<QJNode> &node, const Operation &operation)
{
    if (!node)
        return;
    // A copy: an operation may change the tree it walks.
    for (const auto &child : node->_children()) {
        // The child's subtree is done before the child itself, so a parent always follows all its
        // descendants.
        childrenFirst(child, operation);
        operation(*child);
    }
}

void QJPageWalks::childrenFirstThenRoot(const std::shared_ptr<QJNode> &root, const Operation &operation)
{
    if (!root)
        return;
    // childrenFirst never visits the node it starts from, so the root is handled here.
    childrenFirst(root, operation);
    operation(*root);
}

void QJPageWalks::displayChildrenOf(const std::shared_ptr<QJNode> &node)
{
    // The node passed in is not redrawn, only what lies below it.
    childrenFirst(node, [](QJNode &child) { child.setNeedsDisplay(); });
}

void QJPageWalks::display(const std::shared_ptr<QJNode> &root)
{
    childrenFirstThenRoot(root, [](QJNode &node) { node.setNeedsDisplay(); });
}

void QJPageWalks::cancelPreviewUpdates(const std::shared_ptr<QJNode> &root)
{
    makeAllChildrenPerformSelector(root, [](QJNode &node) { node.cancelPreviewUpdates(); });
}

void QJPageWalks::clearChildrenOf(const std::shared_ptr<QJNode> &node)
{
    childrenFirst(node, [](QJNode &child) { child.changeHoverState(0); });
}

void QJPageWalks::clearAll(const std::shared_ptr<QJNode> &root)
{
    childrenFirstThenRoot(root, [](QJNode &node) { node.changeHoverState(0); });
}
