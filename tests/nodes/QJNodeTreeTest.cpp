/*
 * Tests the node tree: navigation, inserting, replacing, removing, placing and counting by kind.
 * The Page fixture builds root > block > {a, b} with a detached extra node. It fills every cache,
 * runs the manual scheduler past the refresh delay and clears the hook logs, so each test starts
 * with full caches, no pending timers and empty hooks. Tests then check child order, parent links,
 * plug-in hand-over, which caches were dropped and how many coalesced refresh timers are pending.
 */
#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <gtest/gtest.h>

namespace {

using NodePtr = std::shared_ptr<QJNode>;

// Every child points back at the node whose list holds it, all the way down.
void expectParentLinks(const NodePtr &node)
{
    // Depth-first, so a wrong link anywhere below is reported with that child's description.
    for (const auto &child : node->_children()) {
        EXPECT_EQ(child->_parent(), node) << child->description().toStdString();
        expectParentLinks(child);
    }
}

// Counts the "refresh" entries HookNode recorded in its hook list.
int refreshCount(const std::shared_ptr<HookNode> &node)
{
    return int(node->hooks.count(QStringLiteral("refresh")));
}

// A page: root > block > {a, b}, each with a filled inner cache and block-type
// cache, and a plug-in whose editor shows the root.
struct Page
{
    Page()
    {
        plugin->editor = std::make_shared<FakeEditor>();
        // Gives placement and root refreshes an editor root to use.
        plugin->editor->pageRoot = root;
        root->addNode(block);
        block->addNode(a);
        block->addNode(b);
        root->setPlugin(plugin);
        fillCaches();
        // One second is well past the 0.05 s refresh delay, so the refreshes queued while building
        // fire now and leave no pending timers.
        scheduler->advance(1.0);
        for (const auto &node : all())
            node->hooks.clear();
    }

    // The root is left out because it is a QJTopNode, not a HookNode, and has no hook list.
    QList<std::shared_ptr<HookNode>> all() const { return {block, a, b, extra}; }
    void fillCaches()
    {
        // Slices are set to an empty list rather than left unset, so has_value() tells a
        // filled-but-empty cache from a dropped one.
        for (const NodePtr &node : {NodePtr(root), NodePtr(block), NodePtr(a), NodePtr(b), NodePtr(extra)}) {
            node->setInnerCache(QStringLiteral("<cached/>"));
            node->setCachedSlices(QJNode::SliceList());
        }
    }

    // Declared first, so the manual scheduler is in place before any node is made.
    QJManualSchedulerScope scheduler;
    std::shared_ptr<FakePlugin> plugin = std::make_shared<FakePlugin>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<HookNode> block = QJNode::make<HookNode>();
    std::shared_ptr<HookNode> a = QJNode::make<HookNode>();
    std::shared_ptr<HookNode> b = QJNode::make<HookNode>();
    std::shared_ptr<HookNode> extra = QJNode::make<HookNode>();
};

// childWithUid matches the receiver itself and searches grandchildren; isAncestorOf counts the
// node itself, and a null node is never a descendant.
TEST(QJNodeTree, Navigation)
{
    Page page;
    EXPECT_EQ(page.block->firstChild(), page.a);
    EXPECT_EQ(page.block->lastChild(), page.b);
    EXPECT_EQ(page.a->firstChild(), nullptr);
    EXPECT_EQ(page.b->prevSibling(), page.a);
    EXPECT_EQ(page.a->prevSibling(), nullptr);
    EXPECT_EQ(page.a->nextSibling(), page.b);
    EXPECT_EQ(page.b->nextSibling(), nullptr);
    EXPECT_EQ(page.extra->nextSibling(), nullptr);

    EXPECT_EQ(page.root->childWithUid(page.root->uid()), page.root);
    EXPECT_EQ(page.root->childWithUid(page.b->uid()), page.b);
    EXPECT_EQ(page.root->childWithUid(page.extra->uid()), nullptr);
    EXPECT_EQ(page.a->childWithUid(page.b->uid()), nullptr);

    EXPECT_TRUE(page.a->isAncestorOf(page.a));
    EXPECT_TRUE(page.root->isAncestorOf(page.b));
    EXPECT_FALSE(page.a->isAncestorOf(page.b));
    EXPECT_FALSE(page.a->isAncestorOf(nullptr));
    EXPECT_FALSE(page.root->canMoveInsideOf(page.a)) << "never into its own subtree";
    EXPECT_TRUE(page.a->canMoveInsideOf(page.b));
}

TEST(QJNodeTree, InsertsSetParentPluginDropCachesAndRefreshOnce)
{
    struct Edit
    {
        const char *name;
        void (*run)(Page &);
        // Indices into byIndex below, e.g. {0, 2, 1} means a, extra, b.
        QList<int> order; // children of `block` afterwards: 0 a, 1 b, 2 extra
    };
    const Edit edits[] = {
        {"before", [](Page &p) { p.block->insertNodeBefore(p.extra, p.b); }, {0, 2, 1}},
        {"beforeFirst", [](Page &p) { p.block->insertNodeBefore(p.extra, p.a); }, {2, 0, 1}},
        {"after", [](Page &p) { p.block->insertNodeAfter(p.extra, p.a); }, {0, 2, 1}},
        {"afterLast", [](Page &p) { p.block->insertNodeAfter(p.extra, p.b); }, {0, 1, 2}},
        {"add", [](Page &p) { p.block->addNode(p.extra); }, {0, 1, 2}},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        Page page;
        edit.run(page);
        const NodePtr byIndex[] = {page.a, page.b, page.extra};
        QJNode::NodeList expected;
        for (const int index : edit.order)
            expected << byIndex[index];
        EXPECT_EQ(page.block->_children(), expected);
        expectParentLinks(page.root);
        EXPECT_EQ(page.extra->plugin(), page.plugin);

        // The path up from the receiver drops its caches; the siblings keep theirs.
        EXPECT_TRUE(page.block->innerCache().isNull());
        EXPECT_TRUE(page.root->innerCache().isNull());
        EXPECT_FALSE(page.a->innerCache().isNull());
        EXPECT_FALSE(page.block->cachedSlices().has_value());
        EXPECT_FALSE(page.root->cachedSlices().has_value());
        EXPECT_TRUE(page.a->cachedSlices().has_value());

        // One coalesced refresh of the receiver and the root, 0.05 s later.
        page.block->addNode(QJNode::make());
        EXPECT_EQ(page.scheduler->pendingTimerCount(), 2);
        page.scheduler->advance(0.04);
        EXPECT_EQ(refreshCount(page.block), 0);
        page.scheduler->advance(0.01);
        EXPECT_EQ(refreshCount(page.block), 1);
        EXPECT_EQ(page.scheduler->pendingTimerCount(), 0);
    }
}

// Inserting a child before itself leaves the list, caches and timers alone and only hands over the
// receiver's plug-in.
TEST(QJNodeTree, InsertBeforeItselfOnlySetsThePlugin)
{
    Page page;
    const auto other = std::make_shared<FakePlugin>();
    page.block->setPlugin(other);
    page.a->setPlugin(nullptr);
    // Refilled after the plug-in changes, so the cache check below sees only what the insert did.
    page.fillCaches();
    page.block->insertNodeBefore(page.a, page.a);
    EXPECT_EQ(page.a->plugin(), other);
    EXPECT_EQ(page.block->_children(), (QJNode::NodeList{page.a, page.b}));
    EXPECT_FALSE(page.block->innerCache().isNull());
    EXPECT_EQ(page.scheduler->pendingTimerCount(), 0);
}

TEST(QJNodeTree, AnchorsThatAreNotChildrenChangeNothing)
{
    Page page;
    const auto stranger = QJNode::make<HookNode>();
    // Anchors that are not children of block: an unrelated node, block's own parent, null, and an
    // unrelated node as the child to replace.
    const std::function<void()> edits[] = {
        [&] { page.block->insertNodeBefore(page.extra, stranger); },
        [&] { page.block->insertNodeAfter(page.extra, page.root); },
        [&] { page.block->insertNodeBefore(page.extra, nullptr); },
        [&] { page.block->replaceChildNode(stranger, page.extra); },
    };
    for (const auto &edit : edits) {
        // A fresh capture per edit, so each edit must log exactly one line by itself.
        QJLogCapture log;
        edit();
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_EQ(page.block->_children(), (QJNode::NodeList{page.a, page.b}));
        EXPECT_EQ(page.extra->plugin(), nullptr) << "not even the plug-in";
        EXPECT_EQ(page.extra->_parent(), nullptr);
        EXPECT_FALSE(page.block->innerCache().isNull());
        EXPECT_EQ(page.scheduler->pendingTimerCount(), 0);
    }
}

// Three refusals: block into its child a, block after itself, block into itself; each logs one
// line.
TEST(QJNodeTree, ANodeCannotBePlacedInsideItself)
{
    Page page;
    QJLogCapture log;
    page.a->addNode(page.block);
    page.block->insertNodeAfter(page.block, page.a);
    page.block->addNode(page.block);
    EXPECT_EQ(log.lines().size(), 3);
    EXPECT_TRUE(page.a->_children().isEmpty());
    EXPECT_EQ(page.block->_children(), (QJNode::NodeList{page.a, page.b}));
}

// replaceChildNode takes the child to replace first and the newcomer second.
TEST(QJNodeTree, ReplaceChildNodeMovesTheParentLink)
{
    Page page;
    page.block->replaceChildNode(page.a, page.extra);
    EXPECT_EQ(page.block->_children(), (QJNode::NodeList{page.extra, page.b}));
    EXPECT_EQ(page.extra->_parent(), page.block);
    EXPECT_EQ(page.a->_parent(), nullptr);
    EXPECT_EQ(page.extra->plugin(), page.plugin);
    expectParentLinks(page.root);
    EXPECT_TRUE(page.root->innerCache().isNull());
    EXPECT_FALSE(page.root->cachedSlices().has_value());
    EXPECT_FALSE(page.b->innerCache().isNull());
}

// Removal drops a's inner cache but not its slices, and queues refreshes for the old parent and
// the root.
TEST(QJNodeTree, RemoveFromParentKeepsThePlugin)
{
    Page page;
    page.a->removeFromParent();
    EXPECT_EQ(page.block->_children(), (QJNode::NodeList{page.b}));
    EXPECT_EQ(page.a->_parent(), nullptr);
    EXPECT_EQ(page.a->plugin(), page.plugin);
    EXPECT_TRUE(page.a->innerCache().isNull()) << "the removed node's own cache goes too";
    EXPECT_TRUE(page.block->innerCache().isNull());
    EXPECT_TRUE(page.root->innerCache().isNull());
    EXPECT_FALSE(page.block->cachedSlices().has_value());
    EXPECT_FALSE(page.root->cachedSlices().has_value());
    EXPECT_TRUE(page.a->cachedSlices().has_value());
    EXPECT_EQ(page.scheduler->pendingTimerCount(), 2) << "the old parent and the root";
    page.scheduler->advance(0.05);
    EXPECT_EQ(refreshCount(page.block), 1);

    // Nothing happens to a detached node.
    page.a->removeFromParent();
    EXPECT_EQ(page.scheduler->pendingTimerCount(), 0);
}

// The argument is block's own child list while removal shrinks that list; both children ending
// detached shows none is skipped. An empty list and a null node are accepted.
TEST(QJNodeTree, RemoveNodesWorksOnACopyOfTheList)
{
    Page page;
    QJNode::removeNodes(page.block->_children());
    EXPECT_TRUE(page.block->_children().isEmpty());
    EXPECT_EQ(page.a->_parent(), nullptr);
    EXPECT_EQ(page.b->_parent(), nullptr);
    QJNode::removeNodes({});
    QJNode::removeNode(nullptr);
}

// With no plug-in there is no editor root, so only the receiver's timer is queued, not a root one.
TEST(QJNodeTree, WithoutAnEditorNoRootIsRefreshed)
{
    QJManualSchedulerScope scheduler;
    const auto parent = QJNode::make();
    parent->addNode(QJNode::make());
    EXPECT_EQ(scheduler->pendingTimerCount(), 1);
}

// freeContainerWithIndex counts only container children and skips the text node, so index 1 is the
// second container and index 2 is past the end.
TEST(QJNodeTree, FreeContainersAndPlacing)
{
    Page page;
    const auto first = QJNode::make<QJNodeContainer>();
    const auto second = QJNode::make<QJTopNode>(); // a container subclass counts
    page.block->addNode(first);
    page.block->addNode(QJNode::make<QJNodeText>());
    page.block->addNode(second);
    EXPECT_EQ(page.block->freeContainerWithIndex(0), first);
    EXPECT_EQ(page.block->freeContainerWithIndex(1), second);
    EXPECT_EQ(page.block->freeContainerWithIndex(2), nullptr);

    // Index 1 names the second container, which takes the node as its child.
    page.block->placeNode(page.extra, 1);
    EXPECT_EQ(page.extra->_parent(), second);

    const auto loner = QJNode::make();
    page.a->placeNode(loner, 0);
    EXPECT_EQ(loner->_parent(), page.root) << "no container: the editor's root takes it";
    EXPECT_EQ(page.root->lastChild(), loner);

    const auto onRoot = QJNode::make();
    // The root has no container children, so the node is appended to the root itself.
    page.root->placeNode(onRoot, 0);
    EXPECT_EQ(page.root->lastChild(), onRoot);
    expectParentLinks(page.root);
}

TEST(QJNodeTree, CountsByKind)
{
    const auto root = QJNode::make<QJTopNode>();
    const auto block = QJNode::make();
    const auto text = QJNode::make<QJNodeText>();
    root->addNode(block);
    block->addNode(text);
    block->addNode(QJNode::make<QJNodeHTML>());
    block->addNode(QJNode::make<QJNodeImage>());
    // A counted node's children are not visited.
    text->addNode(QJNode::make<QJNodeText>());
    // Six is root, block, the three kinds and the nested text node, counting the root itself.
    EXPECT_EQ(root->nodeCount(), 6);
    EXPECT_EQ(root->textNodeCount(), 2);
    EXPECT_EQ(root->htmlNodeCount(), 1);
    EXPECT_EQ(root->imageNodeCount(), 1);
}

} // namespace
