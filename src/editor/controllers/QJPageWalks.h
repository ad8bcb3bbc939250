#pragma once

#include <functional>
#include <memory>

class QJNode;

// The walks that tell every node of a page to redraw, flush its caches or
// forget its drop hint. Each does nothing for a none root.
class QJPageWalks
{
public:
    using Operation = std::function<void(QJNode &)>;

    // Each child performs the operation before its own children do.
    static void makeChildrenOf(const std::shared_ptr<QJNode> &node, const Operation &operation);
    // The children's walk, then the root itself.
    static void makeAllChildrenPerformSelector(const std::shared_ptr<QJNode> &root, const Operation &operation);
    static void flush(const std::shared_ptr<QJNode> &root);
    // Children redraw before their parent, the root last.
    static void displayChildrenOf(const std::shared_ptr<QJNode> &node);
    static void display(const std::shared_ptr<QJNode> &root);
    // Every node's waiting markup and class updates dropped.
    static void cancelPreviewUpdates(const std::shared_ptr<QJNode> &root);
    // Every drop hint back to none, children before their parent.
    static void clearChildrenOf(const std::shared_ptr<QJNode> &node);
    static void clearAll(const std::shared_ptr<QJNode> &root);

private:
    static void childrenFirst(const std::shared_ptr<QJNode> &node, const Operation &operation);
    static void childrenFirstThenRoot(const std::shared_ptr<QJNode> &root, const Operation &operation);
};
