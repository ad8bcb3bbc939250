/*
 * Checks the core of a node: its defaults and its identities (uid, node number, global content
 * id), and the shared number cache that keeps numbers unique even across threads. It also covers
 * descriptions, and how store-change notifications reach live nodes in creation order through weak
 * references. Further tests cover the factory's creation step, the page context reached through
 * the plug-in and editor, the hooks setPlugin runs down a tree, block information read from a
 * bundle, and the default-controls files with their caching. HookNode and ReactingNode record what
 * reaches them, so order and count are compared exactly.
 */
#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJSlice.h"
#include "nodes/QJIndexSet.h"
#include "nodes/QJNodeCloud.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(QJNode, ConstructionSetsTheDocumentedDefaults)
{
    const auto node = QJNode::make();
    EXPECT_FALSE(node->uid().isEmpty());
    EXPECT_NE(node->uid(), QJNode::make()->uid());
    EXPECT_FALSE(node->nid().isEmpty()) << "construction draws the node's number";
    // The global content id is derived from the node's number until one is set.
    EXPECT_EQ(node->globalContentId(), QStringLiteral("Global Content %1").arg(node->nid()));
    EXPECT_EQ(node->templateHTML(), QStringLiteral("%cairn%"));
    EXPECT_TRUE(node->templateMutable());
    EXPECT_TRUE(node->renderEnable());
    EXPECT_TRUE(node->renderJavaScript());
    EXPECT_FALSE(node->renderGantry());
    EXPECT_EQ(node->width(), 100);
    EXPECT_EQ(node->fixedWidth(), 250);
    EXPECT_EQ(node->widthMode(), 0);
    EXPECT_EQ(node->position(), 1);
    EXPECT_EQ(node->backgroundColor(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(node->borderColor(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_TRUE(node->backgroundImage().isEmpty());
    EXPECT_EQ(node->marginWidthLeft(), 0);
    EXPECT_FALSE(node->paddingAdvanced());
    EXPECT_TRUE(node->sliceUid().isNull());
    EXPECT_FALSE(node->attributedText().isValid());
    EXPECT_FALSE(node->link().has_value());
    EXPECT_FALSE(node->cachedSlices().has_value());
    EXPECT_TRUE(node->_children().isEmpty());
    EXPECT_EQ(node->_parent(), nullptr);
    EXPECT_EQ(node->plugin(), nullptr);
}

TEST(QJNode, IdentitiesReadBackAsTheyWereGiven)
{
    // The content id is kept as a number only in the exact form the node
    // writes; every other text, empty and none included, reads back as given.
    const QStringList ids{QStringLiteral("Global Content 12"), QStringLiteral("Global Content 0"),
                          QStringLiteral("Global Content 007"), QStringLiteral("Global Content "),
                          QStringLiteral("Global Content 18446744073709551616"), QStringLiteral("Global Content 12 "),
                          QStringLiteral("global content 12"), QStringLiteral("Mine"), QStringLiteral(""), QString()};
    // The list covers leading zeros, a missing number, one too large for 64 bits, a trailing
    // space, another letter case, other text, empty and null. Each reads back as set, null staying
    // distinct from empty, and then the exact form with 5 replaces it.
    for (const QString &id : ids) {
        const auto node = QJNode::make();
        node->setGlobalContentId(id);
        EXPECT_EQ(node->globalContentId(), id);
        EXPECT_EQ(node->globalContentId().isNull(), id.isNull()) << id.toStdString();
        node->setGlobalContentId(QStringLiteral("Global Content 5"));
        EXPECT_EQ(node->globalContentId(), QStringLiteral("Global Content 5")) << "after " << id.toStdString();
    }

    // The uid, drawn when first read, stays; one given, none included, is kept.
    const auto node = QJNode::make();
    const QString drawn = node->uid();
    EXPECT_EQ(node->uid(), drawn);
    // setUid with a null string keeps null instead of drawing a new uid; only uidClear draws
    // again.
    node->setUid(QString());
    EXPECT_TRUE(node->uid().isNull());
    node->uidClear();
    EXPECT_FALSE(node->uid().isEmpty()) << "a cleared uid is drawn afresh";
    EXPECT_NE(node->uid(), drawn);
    // The content id was never set on this node, so it still follows the number.
    EXPECT_EQ(node->globalContentId(), QStringLiteral("Global Content %1").arg(node->nid()));
}

TEST(QJNode, EveryNodeReservesItsNumberAndNumbersNeverRepeat)
{
    const auto first = QJNode::make();
    const auto second = QJNode::make<QJNodeText>();
    EXPECT_NE(first->nid(), second->nid());
    // The number drawn at construction is reserved in the shared cache.
    EXPECT_TRUE(QJNode::nidCache().containsIndex(first->nid().toULongLong()));

    // A loaded node reserves its stored number; the one it drew stays reserved.
    const QString drawn = first->nid();
    // A stored number taken 1000 past the start of the cache's last range.
    const QString stored = QString::number(QJNode::nidCache().ranges().last().location + 1000);
    first->setNid(stored);
    EXPECT_EQ(first->nid(), stored);
    EXPECT_TRUE(QJNode::nidCache().containsIndex(stored.toULongLong()));
    EXPECT_TRUE(QJNode::nidCache().containsIndex(drawn.toULongLong()));

    // Clearing: the next read draws a fresh number.
    first->setNid(QString());
    const QString fresh = first->nid();
    // A cleared number is drawn afresh and differs from both numbers reserved above.
    EXPECT_NE(fresh, stored);
    EXPECT_NE(fresh, drawn);
}

TEST(QJNode, SetNidTakesOnlyShortDecimalNumbers)
{
    const auto node = QJNode::make();
    const QString before = node->nid();
    // The refused values are trailing letters, a sign, a leading space, values past 4294967295,
    // markup, and digits outside ASCII. Each refusal keeps the old number and logs exactly one
    // line.
    for (const QString &refused :
         {QStringLiteral("12a"), QStringLiteral("-1"), QStringLiteral(" 12"), QStringLiteral("4294967296"),
          QStringLiteral("12345678901"), QStringLiteral("1\"><script>"), QStringLiteral("\u0661\u0662")}) {
        QJLogCapture log;
        node->setNid(refused);
        EXPECT_EQ(node->nid(), before) << refused.toStdString();
        EXPECT_EQ(log.lines().size(), 1) << refused.toStdString();
    }
    // 4294967295, the largest 32-bit unsigned value, is taken and reserved.
    node->setNid(QStringLiteral("4294967295"));
    EXPECT_EQ(node->nid(), QStringLiteral("4294967295"));
    EXPECT_TRUE(QJNode::nidCache().containsIndex(4294967295ull));
}

TEST(QJNode, DescriptionsNameTheClass)
{
    const auto top = QJNode::make<QJTopNode>();
    const auto block = QJNode::make();
    const auto container = QJNode::make<QJNodeContainer>();
    const auto text = QJNode::make<QJNodeText>();
    top->addNode(block);
    block->addNode(container);
    container->addNode(text);
    block->setSliceUid(QStringLiteral("org.example.box"));

    const auto loose = QJNode::make();
    // A node with no block shows "(null)" for its block uid.
    EXPECT_EQ(loose->description(), QStringLiteral("Node(%1):'(null)'").arg(loose->nid()));
    EXPECT_EQ(block->description(), QStringLiteral("Node(%1):'org.example.box'").arg(block->nid()));
    // The top node's description walks the tree, adding one dash per level. A block line names its
    // slice uid, its child count and whether it is selectable, and an element line gives its class
    // name.
    EXPECT_EQ(top->description(), QStringLiteral("Top(%1)\n"
                                                 "org.example.box(%2) children:1 selectable:YES\n"
                                                 "-Container(%3) children:1\n"
                                                 "--Text(%4)\n")
                                      .arg(top->nid(), block->nid(), container->nid(), text->nid()));

    const QList<std::pair<std::shared_ptr<QJNode>, QString>> names{
        {QJNode::make<QJNodeHTML>(), QStringLiteral("HTML")},
        {QJNode::make<QJNodeImage>(), QStringLiteral("Image")},
        {QJNode::make<QJNodeCloud>(), QStringLiteral("Cloud")},
        {QJNode::make<QJNodeCloudImage>(), QStringLiteral("CloudImage")}};
    // Each element class names itself after the given prefix, followed by its number.
    for (const auto &[node, name] : names)
        EXPECT_EQ(node->descriptionWithPrefix(QStringLiteral("--")), QStringLiteral("--%1(%2)\n").arg(name, node->nid()));
}

TEST(QJNode, NotificationsReachLiveNodesOnlyThroughAWeakSelf)
{
    auto node = QJNode::make<HookNode>();
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"), &node);
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalContentChanged"));
    // Both changes reach the node's hooks in the order they were posted.
    EXPECT_EQ(node->hooks, (QStringList{QStringLiteral("globalPropertyChanged"), QStringLiteral("globalContentChanged")}));

    // A destroyed node gets nothing (the sanitizers see any use after free).
    std::weak_ptr<QJNode> weak = node;
    // Once the last owner goes, posting must not reach the node.
    node.reset();
    ASSERT_TRUE(weak.expired());
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalContentChanged"));
}

// A node that logs the store's property changes reaching it, and may act on one.
class ReactingNode : public QJNode
{
public:
    explicit ReactingNode(Key key) : QJNode(key) {}

    // Records the node's name for each delivered change, then runs react if one is set.
    void globalPropertyChanged(const QJNotification &) override
    {
        log->append(name);
        if (react)
            react();
    }

    // Makes the node through the factory so its creation step subscribes it, and shares one log
    // among all nodes of a test.
    static std::shared_ptr<ReactingNode> made(const QString &name, const std::shared_ptr<QStringList> &log)
    {
        auto node = QJNode::make<ReactingNode>();
        node->name = name;
        node->log = log;
        return node;
    }

    QString name;
    std::shared_ptr<QStringList> log;
    // Runs during delivery, letting a test change the set of nodes while a change is being handed
    // out.
    std::function<void()> react;
};

TEST(QJNode, StoreChangesReachTheNodesInTheOrderTheyWereMade)
{
    const auto log = std::make_shared<QStringList>();
    const auto made = [&](const QString &name) { return ReactingNode::made(name, log); };
    std::vector<std::shared_ptr<ReactingNode>> nodes;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")})
        nodes.push_back(made(name));
    // During a delivery: a node that goes before its turn gets nothing, a node
    // made gets the next change.
    std::shared_ptr<ReactingNode> late;
    // While handling the change, b destroys c, whose turn comes later, and makes late.
    nodes[1]->react = [&] {
        nodes[2].reset();
        late = made(QStringLiteral("late"));
    };
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    // c was gone before its turn and late was made after the change began, so neither is in the
    // log.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));

    log->clear();
    nodes[1]->react = nullptr;
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    // Late comes last, after the nodes made before it.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("late")}));
}

TEST(QJNode, NodesGoingFromAnyPlaceLeaveTheOthersInTheirOrder)
{
    const auto log = std::make_shared<QStringList>();
    const auto made = [&](const QString &name) { return ReactingNode::made(name, log); };
    std::vector<std::shared_ptr<ReactingNode>> nodes;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                QStringLiteral("e"), QStringLiteral("f")})
        nodes.push_back(made(name));
    // The first, one in the middle and the last go; one more is made.
    nodes[0].reset();
    nodes[3].reset();
    nodes[5].reset();
    nodes.push_back(made(QStringLiteral("g")));
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    // The survivors keep their order, and g, made last, comes last.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("g")}));

    // During a delivery, the node being handled and the one before it go.
    log->clear();
    // While handling the change, c destroys b, which was already handled, and then itself.
    nodes[2]->react = [&] {
        nodes[1].reset();
        nodes[2].reset();
    };
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    // c logged before going, and delivery goes on to e and g.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("g")}));
    log->clear();
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    // The next change reaches only the two nodes left.
    EXPECT_EQ(*log, (QStringList{QStringLiteral("e"), QStringLiteral("g")}));
}

// A class with a creation step of its own, kept protected as the element classes do.
class InitNode : public HookNode
{
public:
    explicit InitNode(Key key) : HookNode(key) {}
    // Set by init, so a test can see that the factory ran it.
    bool initialised = false;

protected:
    // The base step runs first; it is the base step that subscribes the node to store changes.
    void init() override
    {
        HookNode::init();
        initialised = true;
    }
};

TEST(QJNode, TheFactoryRunsTheVirtualCreationStep)
{
    // make runs init even though it is protected in this class.
    const auto node = QJNode::make<InitNode>();
    EXPECT_TRUE(node->initialised);
    QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    EXPECT_EQ(node->hooks, QStringList{QStringLiteral("globalPropertyChanged")}) << "the base step subscribed it";
}

TEST(QJNode, DestructionClearsTheChildrensParentLink)
{
    auto parent = QJNode::make();
    const auto child = QJNode::make();
    parent->addNode(child);
    ASSERT_EQ(child->_parent(), parent);
    parent.reset();
    // The child's parent link does not keep the parent alive, and the parent's destruction resets
    // it to null.
    EXPECT_EQ(child->_parent(), nullptr);
}

TEST(QJNode, PageContextOfADetachedNode)
{
    const auto node = QJNode::make();
    EXPECT_EQ(node->pageID(), QStringLiteral("cairns"));
    EXPECT_FALSE(node->exportMode().isValid());
    EXPECT_FALSE(node->isPreviewMode());
    EXPECT_TRUE(node->isPublishMode());
    EXPECT_EQ(node->nodeController(), nullptr);
    QJLogCapture log;
    EXPECT_EQ(node->sandwichController(), nullptr);
    // Asking for the image store with neither a controller nor a plug-in logs a line naming both.
    EXPECT_TRUE(log.contains(QStringLiteral("no sandwich controller and no plugin")));
}

TEST(QJNode, PageContextThroughThePlugin)
{
    const auto plugin = std::make_shared<FakePlugin>();
    const auto node = QJNode::make();
    node->setPlugin(plugin);
    EXPECT_EQ(node->pageID(), QStringLiteral("page-7"));
    // With a plug-in but no export parameters, the node is in publish mode.
    EXPECT_TRUE(node->isPublishMode()) << "no export parameters yet";

    // The mode is read from the plug-in's "mode" parameter each time it is asked.
    plugin->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("preview")}};
    EXPECT_TRUE(node->isPreviewMode());
    plugin->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("publish")}};
    EXPECT_TRUE(node->isPublishMode());
    EXPECT_EQ(node->exportMode(), QVariant(QStringLiteral("publish")));

    // The image store: through the parent chain to the root, or through the editor's root.
    const auto store = std::make_shared<FakeImageStore>();
    const auto root = QJNode::make<QJTopNode>();
    root->setSandwichController(store);
    const auto inner = QJNode::make();
    root->addNode(inner);
    // A node finds the image store by walking up to a top node that has one.
    EXPECT_EQ(inner->sandwichController(), store);

    // A node outside any tree has none until the plug-in's editor gives a page root.
    EXPECT_EQ(node->sandwichController(), nullptr) << "no editor yet";
    plugin->editor = std::make_shared<FakeEditor>();
    plugin->editor->pageRoot = root;
    EXPECT_EQ(node->nodeController(), plugin->editor);
    // The editor is the node controller, and its page root supplies the store.
    EXPECT_EQ(node->sandwichController(), store);
}

TEST(QJNode, SetPluginStoresRebasesAndSetsUpGlobalsOnlyOnAChangeButAlwaysRecurses)
{
    const auto journal = std::make_shared<QStringList>();
    // Makes a HookNode that writes "name:hook" into the shared journal.
    const auto node = [&](const char *name) {
        auto made = QJNode::make<HookNode>();
        made->name = QString::fromLatin1(name);
        made->journal = journal;
        return made;
    };
    const auto parent = node("parent");
    const auto first = node("first");
    const auto second = node("second");
    const auto grandchild = node("grandchild");
    parent->addNode(first);
    parent->addNode(second);
    first->addNode(grandchild);
    // Drops whatever building the tree wrote, so only setPlugin's hooks are compared.
    journal->clear();

    const auto plugin = std::make_shared<FakePlugin>();
    parent->setPlugin(plugin);
    QStringList expected;
    // The walk is depth-first, each node before its children: parent, first, grandchild, then
    // second. Each node runs the two rebase hooks and then setupGlobals.
    for (const char *name : {"parent", "first", "grandchild", "second"}) {
        for (const char *hook : {"rebaseCustomImages", "rebaseBackgroundImage", "setupGlobals"})
            expected << QStringLiteral("%1:%2").arg(QLatin1String(name), QLatin1String(hook));
    }
    EXPECT_EQ(*journal, expected);
    EXPECT_EQ(grandchild->plugin(), plugin);

    // The same plug-in again: nothing runs on nodes that have it, but a
    // descendant that lost it gets it back.
    grandchild->setPlugin(nullptr);
    journal->clear();
    // With the same plug-in again, only the grandchild, which lost it, runs its hooks.
    parent->setPlugin(plugin);
    EXPECT_EQ(*journal, (QStringList{"grandchild:rebaseCustomImages", "grandchild:rebaseBackgroundImage",
                                     "grandchild:setupGlobals"}));
    EXPECT_EQ(grandchild->plugin(), plugin);

    // No globals without a host document, nor when the plug-in goes away.
    const auto loose = std::make_shared<FakePlugin>();
    loose->document = false;
    journal->clear();
    // A plug-in without a document, and then no plug-in, each run both rebase hooks but never
    // setupGlobals.
    second->setPlugin(loose);
    second->setPlugin(nullptr);
    EXPECT_EQ(*journal, (QStringList{"second:rebaseCustomImages", "second:rebaseBackgroundImage",
                                     "second:rebaseCustomImages", "second:rebaseBackgroundImage"}));
    EXPECT_EQ(second->plugin(), nullptr);
}

TEST(QJNode, NodesBuiltOnManyThreadsGetDistinctNumbers)
{
    constexpr int kThreads = 4;
    constexpr int kNodesEach = 200;
    std::vector<QStringList> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&numbers, t] {
            for (int i = 0; i < kNodesEach; ++i)
                numbers[t] << QJNode::make()->nid();
        });
    }
    for (auto &thread : threads)
        thread.join();
    QSet<QString> distinct;
    for (const QStringList &list : numbers)
        distinct.unite(QSet<QString>(list.begin(), list.end()));
    // Four threads of 200 nodes each: all 800 numbers must differ.
    EXPECT_EQ(distinct.size(), kThreads * kNodesEach);
}

// Nodes made and let go of on other threads while changes are delivered: each
// delivery reaches only live nodes (the sanitizers see any use after free).
TEST(QJNode, StoreChangesMeetNodesComingAndGoingOnOtherThreads)
{
    constexpr int kThreads = 3;
    std::atomic<bool> done = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread keeps making batches of 20 nodes and dropping them until the posting ends.
        threads.emplace_back([&done] {
            while (!done) {
                std::vector<std::shared_ptr<QJNode>> batch;
                for (int i = 0; i < 20; ++i)
                    batch.push_back(QJNode::make());
                // Let go of in another order than made: from the middle out.
                std::swap(batch.front(), batch[batch.size() / 2]);
            }
        });
    }
    // Made on this thread and kept alive, so it must receive every one of the 200 changes.
    const auto kept = QJNode::make<HookNode>();
    for (int i = 0; i < 200; ++i)
        QJNotificationCenter::defaultCenter().post(QStringLiteral("QJGlobalPropertyChanged"));
    done = true;
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(kept->hooks.size(), 200);
}

// A block bundle with the given definition, in a temporary folder.
std::shared_ptr<QJSlice> writeSlice(const QTemporaryDir &dir, const QString &name, const QVariantMap &info)
{
    const QString bundle = dir.filePath(name + QStringLiteral(".cairn"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    EXPECT_TRUE(QJPropertyList::writeFile(info, bundle + QStringLiteral("/Contents/Info.plist"),
                                          QJPropertyList::Format::Xml));
    // Returns the slice read from the bundle; callers assert it is not null before use.
    return QJSlice::sliceWithPath(bundle);
}

TEST(QJNode, BlockInformationAndRequirements)
{
    const auto node = QJNode::make();
    // With no block, the node's title is "Cairn" and it has no version, no help and no PHP need.
    EXPECT_EQ(node->nodeTitle(), QStringLiteral("Cairn"));
    EXPECT_TRUE(node->nodeVersion().isNull());
    EXPECT_TRUE(node->nodeHelp().isNull());
    EXPECT_FALSE(node->requiresPhp());

    QTemporaryDir dir;
    const auto full = writeSlice(dir, QStringLiteral("full"),
                                 {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.full")},
                                  {QStringLiteral("title"), QStringLiteral("Full Box")},
                                  {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")},
                                  {QStringLiteral("helpURL"), QStringLiteral("")},
                                  {QStringLiteral("infoURL"), QStringLiteral("https://example.org/info")},
                                  {QStringLiteral("requiresPhp"), true}});
    ASSERT_TRUE(full);
    node->setSlice(full);
    EXPECT_EQ(node->nodeTitle(), QStringLiteral("Full Box"));
    // The bundle's short version string gets a "v" in front.
    EXPECT_EQ(node->nodeVersion(), QStringLiteral("v1.2"));
    EXPECT_TRUE(node->nodeHelp().isNull()) << "an empty text counts as none";
    EXPECT_EQ(node->nodeInfo(), QStringLiteral("https://example.org/info"));
    EXPECT_TRUE(node->nodeFeedURL().isNull());

    // Requirements are asked of the whole subtree.
    const auto parent = QJNode::make();
    const auto middle = QJNode::make();
    parent->addNode(middle);
    middle->addNode(node);
    // PHP comes from the node two levels down, so requirements look at descendants.
    EXPECT_TRUE(parent->requiresPhp());
    EXPECT_FALSE(parent->requiresPhpSession());
    EXPECT_FALSE(parent->needsCloud());
    middle->addNode(QJNode::make<QJNodeCloud>());
    // Adding a cloud element anywhere below makes the parent need the cloud.
    EXPECT_TRUE(parent->needsCloud());

    const auto emptyVersion = writeSlice(dir, QStringLiteral("bare"),
                                         {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.bare")},
                                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("")}});
    ASSERT_TRUE(emptyVersion);
    node->setSlice(emptyVersion);
    // An empty version string gives no version, not a bare "v".
    EXPECT_TRUE(node->nodeVersion().isNull());
}

TEST(QJNode, EditingOnlyOnEditableNodesAndOnAChange)
{
    QJManualSchedulerScope scheduler;
    const auto block = QJNode::make();
    // A plain block refuses to edit and schedules nothing.
    block->setEditing(true);
    EXPECT_FALSE(block->editing());
    EXPECT_EQ(scheduler->pendingTimerCount(), 0);

    // The text element's own switch: a refresh and a redraw (its init refresh ran).
    const auto text = QJNode::make<QJNodeText>();
    // Lets the text element's own refresh from creation run first, so only the editing switch's
    // timers are counted.
    scheduler->advance(1);
    text->setEditing(true);
    EXPECT_TRUE(text->editing());
    // Turning editing on schedules a refresh and a redraw: two timers.
    EXPECT_EQ(scheduler->pendingTimerCount(), 2);
}

TEST(QJNode, CustomItemsAreLookedUpById)
{
    const auto node = QJNode::make();
    const QVariantMap colour{{QStringLiteral("id"), QStringLiteral("tint")}, {QStringLiteral("type"), QStringLiteral("color")}};
    // The list mixes an entry that is not a map, an id that is a number, and two maps with the
    // same text id.
    node->setCustomItems({QStringLiteral("not a definition"),
                          QVariantMap{{QStringLiteral("id"), 7}},
                          colour,
                          QVariantMap{{QStringLiteral("id"), QStringLiteral("tint")}, {QStringLiteral("type"), QStringLiteral("input")}}});
    EXPECT_EQ(node->customItemForKey(QStringLiteral("tint")), colour) << "the first match";
    EXPECT_TRUE(node->customItemForKey(QStringLiteral("7")).isEmpty()) << "ids are compared as text";
    // customItem reads one field of the matching definition; a missing field or a missing id gives
    // an invalid value.
    EXPECT_EQ(node->customItem(QStringLiteral("tint"), QStringLiteral("type")), QVariant(QStringLiteral("color")));
    EXPECT_FALSE(node->customItem(QStringLiteral("tint"), QStringLiteral("min")).isValid());
    EXPECT_FALSE(node->customItem(QStringLiteral("none"), QStringLiteral("type")).isValid());
}

TEST(QJNode, DefaultControlsPerClassFamily)
{
    // Each node class and the controls file it should use. The HTML element shares the text file
    // and the cloud image shares the cloud file.
    const QList<std::pair<std::shared_ptr<QJNode>, QString>> families{
        {QJNode::make(), QJNode::defaultControlsFile()},
        {QJNode::make<QJNodeContainer>(), QStringLiteral("defaultControls")},
        {QJNode::make<QJTopNode>(), QStringLiteral("defaultControls")},
        {QJNode::make<QJNodeText>(), QStringLiteral("defaultTextControls")},
        {QJNode::make<QJNodeHTML>(), QStringLiteral("defaultTextControls")},
        {QJNode::make<QJNodeImage>(), QStringLiteral("defaultImageControls")},
        {QJNode::make<QJNodeCloud>(), QStringLiteral("defaultCloudControls")},
        {QJNode::make<QJNodeCloudImage>(), QStringLiteral("defaultCloudControls")}};
    EXPECT_EQ(QJNode::defaultControlsFile(), QStringLiteral("defaultControls"));
    EXPECT_EQ(QJNodeHTML::defaultControlsFile(), QStringLiteral("defaultTextControls"));
    EXPECT_EQ(QJNodeCloudImage::defaultControlsFile(), QStringLiteral("defaultCloudControls"));
    for (const auto &[node, file] : families) {
        const QVariantMap controls = node->defaultControls();
        // Each node's controls equal those read from its file by name and hold a list under
        // "properties".
        EXPECT_EQ(controls, QJNode::defaultControlsNamed(file)) << file.toStdString();
        EXPECT_EQ(controls.value(QStringLiteral("properties")).metaType(), QMetaType::fromType<QVariantList>())
            << file.toStdString();
    }
    // The class-level lookup gives the same map as an instance.
    EXPECT_EQ(QJNode::classDefaultControls<QJNodeImage>(), QJNode::make<QJNodeImage>()->defaultControls());
}

TEST(QJNode, MissingDefaultControlsAreLookedForAgainAndKeptOnceFound)
{
    QTemporaryDir dir;
    // The resources folder comes from CAIRNS_RESOURCES, pointed here at an empty temporary folder;
    // the old value is put back at the end.
    const QByteArray saved = qgetenv("CAIRNS_RESOURCES");
    qputenv("CAIRNS_RESOURCES", QFile::encodeName(dir.path()));

    const QString name = QStringLiteral("nodesLateControls");
    {
        QJLogCapture log;
        // A missing file gives an empty map and logs one line.
        EXPECT_TRUE(QJNode::defaultControlsNamed(name).isEmpty());
        EXPECT_EQ(log.lines().size(), 1);
    }
    const QVariantMap controls{{QStringLiteral("properties"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}}}};
    ASSERT_TRUE(QJPropertyList::writeFile(controls, dir.filePath(name + QStringLiteral(".plist")),
                                          QJPropertyList::Format::Xml));
    // A miss is not remembered: once the file exists it is read.
    EXPECT_EQ(QJNode::defaultControlsNamed(name), controls);
    QFile::remove(dir.filePath(name + QStringLiteral(".plist")));
    // The found map is kept, so removing the file afterwards changes nothing.
    EXPECT_EQ(QJNode::defaultControlsNamed(name), controls) << "kept once found";

    qputenv("CAIRNS_RESOURCES", saved);
}

} // namespace
