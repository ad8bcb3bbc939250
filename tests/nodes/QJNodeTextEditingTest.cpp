/*
 * Tests for a text element's editing life cycle, its cloud-linked mode and its exports, against
 * fake exporter, opener, cloud and editor services. The fixture installs those fakes as shared
 * instances in SetUp and clears them in TearDown. `textInTree` builds a `HookNode` grandparent, a
 * plain parent and the element, then flushes and clears the counters, so each test sees only its
 * own effects. A manual scheduler decides when deferred refreshes, background fetches and
 * main-queue hand-offs run. The last test swaps in the event-loop scheduler to check that a fetch
 * runs off the main thread and the element is still destroyed on it.
 */
#include "QJNodeTextTestSupport.h"
#include "nodes/QJNodeHTML.h"
#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "foundation/QJEventLoopScheduler.h"
#include "foundation/QJManualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Counts the preview writes of the element.
class CountingEditor : public FakeEditor
{
public:
    // Keeps only the element IDs of outer-HTML replacements; any other preview write falls through
    // to `FakeEditor`.
    void replaceOuterHTML(const QString &id, const QString &) override { outer << id; }
    QStringList outer;
};

class QJNodeTextEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `setShared` installs instances reachable beyond this fixture, so TearDown resets each
        // one, and the edit-view factory, to null so later tests don't pick up these fakes.
        QJNodeTextExporterFactory::setShared(factory);
        QJURLOpener::setShared(opener);
        QJCloudClient::setShared(cloud);
        page->editor = editor;
    }
    void TearDown() override
    {
        QJNodeTextExporterFactory::setShared(nullptr);
        QJURLOpener::setShared(nullptr);
        QJCloudClient::setShared(nullptr);
        QJNodeTextEditView::setFactory(nullptr);
    }

    void installEditors()
    {
        // Each edit view the element asks for is recorded with its kind. Tests that skip this call
        // leave no factory, so editing starts without a view.
        QJNodeTextEditView::setFactory([this](const std::shared_ptr<QJNodeText> &node, QJNodeTextEditView::Kind kind) {
            kinds.append(kind);
            auto view = std::make_shared<FakeTextEditView>(node);
            views.append(view);
            return view;
        });
    }

    // A text element inside a block inside the page root: the element, its
    // parent and its parent's parent.
    template <class Element = QJNodeText>
    std::shared_ptr<Element> textInTree()
    {
        grandparent = QJNode::make<HookNode>();
        parent = QJNode::make();
        auto node = QJNode::make<Element>();
        // Fixed ID "3", which the cloud export comment later shows.
        node->setNid(QStringLiteral("3"));
        grandparent->addNode(parent);
        parent->addNode(node);
        node->setPlugin(page);
        // Runs the work that building the tree and attaching the page deferred; clearing `outer`
        // and `hooks` afterwards hides those effects from the test.
        scheduler->advance(1);
        editor->outer.clear();
        grandparent->hooks.clear();
        return node;
    }

    // Deferred work runs only when the test steps it with `advance`, `runBackground` or
    // `runMainQueue`.
    QJManualSchedulerScope scheduler;
    std::shared_ptr<RecordingExporterFactory> factory = std::make_shared<RecordingExporterFactory>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeCloudClient> cloud = std::make_shared<FakeCloudClient>();
    std::shared_ptr<CountingEditor> editor = std::make_shared<CountingEditor>();
    std::shared_ptr<TextPage> page = std::make_shared<TextPage>();
    QList<std::shared_ptr<FakeTextEditView>> views;
    QList<QJNodeTextEditView::Kind> kinds;
    std::shared_ptr<HookNode> grandparent;
    std::shared_ptr<QJNode> parent;
};

TEST_F(QJNodeTextEditingTest, EditingAttachesTheEditorAndWritesBackWhenDone)
{
    installEditors();
    auto node = textInTree();
    node->setEditing(true);
    ASSERT_EQ(views.size(), 1);
    const auto view = views.first();
    EXPECT_EQ(node->textEditView(), view);
    EXPECT_EQ(view->calls, QStringList{QStringLiteral("start")});
    // While a view is attached, the height differs: 42.5 here against 100 once editing stops.
    EXPECT_EQ(node->heightWithWidth(300), 42.5f);
    node->updateEditingView();

    // The preview shows what is being typed (the editor drops the cache as it changes).
    node->flushInnerCache();
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<b>typed</b>"));

    // Again: nothing.
    node->setEditing(true);
    EXPECT_EQ(views.size(), 1);

    // Entering editing deferred one refresh of the grandparent and one outer-HTML rewrite of the
    // element; stepping once runs both.
    scheduler->advance(1);
    EXPECT_EQ(grandparent->hooks.filter(QStringLiteral("refresh")).size(), 1);
    EXPECT_EQ(editor->outer, QStringList{node->outerElementId()});

    view->edited = QJStyledText(QStringLiteral("final"));
    // Stopping pulls the view's edited text into the node (`update`, then `stop`), drops the view
    // and empties the inner cache.
    node->setEditing(false);
    EXPECT_EQ(view->calls,
              QStringList({QStringLiteral("start"), QStringLiteral("update"), QStringLiteral("stop")}));
    EXPECT_FALSE(node->textEditView());
    EXPECT_EQ(node->styledText(), QJStyledText(QStringLiteral("final")));
    EXPECT_TRUE(node->innerCache().isNull());
    EXPECT_EQ(node->heightWithWidth(300), 100.0f);
    // Leaving editing defers a second grandparent refresh.
    scheduler->advance(1);
    EXPECT_EQ(grandparent->hooks.filter(QStringLiteral("refresh")).size(), 2);
}

TEST_F(QJNodeTextEditingTest, WithoutAnEditorOrAGrandparentEditingStillSwitches)
{
    auto node = QJNode::make<QJNodeText>();
    auto onlyParent = QJNode::make();
    onlyParent->addNode(node);
    // With no view factory and only one ancestor, the editing flag still toggles, no view is made,
    // and the height stays at the non-editing 100.
    node->setEditing(true);
    EXPECT_TRUE(node->editing());
    EXPECT_FALSE(node->textEditView());
    EXPECT_EQ(node->heightWithWidth(10), 100.0f);
    node->updateEditingView();
    node->setEditing(false);
    EXPECT_FALSE(node->editing());
    // Deferred work from the toggles must run without a grandparent present.
    scheduler->advance(1);
}

TEST_F(QJNodeTextEditingTest, CloudedEditingOpensOnlyWebAddresses)
{
    installEditors();
    // Only http and https addresses are opened, with "/edit" appended. With no address the
    // service's user page opens. Any other scheme opens nothing and logs "no web address".
    const struct
    {
        const char *address; // nullptr: none, the service's user page
        const char *opened;  // nullptr: nothing opened
    } cases[] = {
        {"https://cloud.example/items/9", "https://cloud.example/items/9/edit"},
        {"http://cloud.example/a", "http://cloud.example/a/edit"},
        {nullptr, "https://cloud.example/me"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"ftp://cloud.example/x", nullptr},
    };
    for (const auto &c : cases) {
        opener->opened.clear();
        auto node = textInTree();
        node->setClouded(true);
        node->setContentURLString(c.address ? QString::fromUtf8(c.address) : QString());
        QJLogCapture log;
        node->setEditing(true);
        node->cloudGoto();
        // Each opened address is expected twice: once when clouded editing starts and once from
        // `cloudGoto`. A clouded element opens a browser instead of creating an edit view, so
        // `views` stays empty.
        const QStringList expected = c.opened ? QStringList{QString::fromUtf8(c.opened), QString::fromUtf8(c.opened)}
                                              : QStringList();
        EXPECT_EQ(opener->opened, expected) << (c.address ? c.address : "(none)");
        EXPECT_EQ(log.contains(QStringLiteral("no web address")), !c.opened);
        EXPECT_TRUE(views.isEmpty());
    }
    // Not clouded: the toolbar action does nothing.
    opener->opened.clear();
    auto plain = textInTree();
    // Same address, but without the clouded flag the goto and refresh actions open nothing and
    // clear no cache.
    plain->setContentURLString(QStringLiteral("https://cloud.example/items/9"));
    plain->cloudGoto();
    plain->cloudRefresh();
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(cloud->cleared.isEmpty());
}

TEST_F(QJNodeTextEditingTest, CloudModeShowsTheCachedCopyFirstThenOneRerender)
{
    auto node = textInTree();
    node->setClouded(true);

    // No item linked: the drop placeholder and the prompt title.
    EXPECT_EQ(node->innerPreview(),
              QStringLiteral("<img class='imageStyle' src='") + cloud->dropImageURL().toString()
                  + QStringLiteral("' /><h3 style='color:#aaa; text-align:center; margin:5px "
                                   "auto;'>Drag from Cairns Cloud</h3>"));
    EXPECT_TRUE(cloud->dropImageURL().toString().endsWith(QStringLiteral("down_arrow.png")));
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Drag a cairn from Cairns Cloud to link cloud content."));
    // With no item linked, no fetch is asked of the cloud.
    EXPECT_TRUE(cloud->asked.isEmpty());

    const QString item = QStringLiteral("https://cloud.example/items/9");
    node->setContentURLString(item);
    node->setCachedContentString(QStringLiteral("<p>archived</p>"));
    // The fake cloud answers by "<item>/json <field>" keys.
    cloud->values.insert(item + QStringLiteral("/json title"), QStringLiteral("Nine"));
    cloud->values.insert(item + QStringLiteral("/json html"), QStringLiteral("<p>fresh</p>"));
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Nine"));
    // The post ID is the last path part ("9") and the preview address is the item plus "/preview".
    EXPECT_EQ(node->postId(), QStringLiteral("9"));
    EXPECT_EQ(node->previewURLString(), item + QStringLiteral("/preview"));

    // Background tasks are held until `runBackground`, so the fetch can be made to outlive the
    // element's last outside owner.
    scheduler->deferBackground(true);
    std::weak_ptr<QJNodeText> weak = node;
    // The cached copy is returned at once while a fetch is queued.
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>archived</p>"));
    // Removed while the fetch runs: the task keeps it until the main thread lets go.
    node->removeFromParent();
    node.reset();
    // Exactly one fetch ran. It keeps the element alive and stores the fresh copy; the element is
    // released only once the main queue runs.
    EXPECT_EQ(scheduler->runBackground(), 1);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->cachedContentString(), QStringLiteral("<p>fresh</p>"));
    scheduler->runMainQueue();
    EXPECT_TRUE(weak.expired());

    // In place: one re-render for a fresher copy, none for an equal one.
    node = textInTree();
    node->setClouded(true);
    node->setContentURLString(item);
    node->setCachedContentString(QStringLiteral("<p>archived</p>"));
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>archived</p>"));
    scheduler->runBackground();
    // A fresher copy causes one outer-HTML rewrite. The second fetch returns equal content and
    // causes none, so the count stays 1.
    scheduler->advance(1);
    EXPECT_EQ(editor->outer, QStringList{node->outerElementId()});
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>fresh</p>"));
    scheduler->runBackground();
    scheduler->advance(1);
    EXPECT_EQ(editor->outer.size(), 1);

    // An unreachable item keeps the cached copy.
    cloud->values.clear();
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>fresh</p>"));
    scheduler->runBackground();
    scheduler->advance(1);
    EXPECT_EQ(node->cachedContentString(), QStringLiteral("<p>fresh</p>"));
    EXPECT_TRUE(node->cloudTitle().isNull());

    // Dropping the cache: cloud refresh and the end of editing.
    node->cloudRefresh();
    node->setEditing(true);
    node->setEditing(false);
    // `cloudRefresh` and the end of editing each clear the item's "/json" entry once, giving two
    // entries.
    EXPECT_EQ(cloud->cleared, QStringList({item + QStringLiteral("/json"), item + QStringLiteral("/json")}));
}

TEST_F(QJNodeTextEditingTest, CloudMarkupForPublishingAndPreviewExports)
{
    auto node = textInTree();
    node->setClouded(true);
    // Published cloud content is rendered by a PHP snippet, and with no address it is empty.
    EXPECT_TRUE(node->requiresPhp());
    EXPECT_EQ(node->innerHTML(), QStringLiteral(""));

    // The address is escaped for a PHP single-quoted string: "it's\9" becomes "it\'s\\9", followed
    // by "/preview".
    node->setContentURLString(QStringLiteral("https://cloud.example/it's\\9"));
    EXPECT_EQ(node->innerHTML(),
              QStringLiteral("<?php\n$cairn = new CloudCairn('https://cloud.example/it\\'s\\\\9/preview', "
                             "'files/cloud_cache');\n$cairn->render();\n?>\n"));

    // In preview mode no PHP is written: the output is empty until a cached copy exists, then it
    // is that copy.
    page->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("preview")}};
    EXPECT_EQ(node->innerHTML(), QStringLiteral(""));
    node->setCachedContentString(QStringLiteral("<p>c</p>"));
    EXPECT_EQ(node->innerHTML(), QStringLiteral("<p>c</p>"));
    EXPECT_EQ(node->commentHTML(), QStringLiteral("<!-- Text Content from Cairns Cloud 3 -->"));
    EXPECT_TRUE(node->isReplaceable());
}

// Raw code is typed in a plain editor, whichever way editing starts.
TEST_F(QJNodeTextEditingTest, HtmlElementEditsInAPlainEditor)
{
    installEditors();
    auto node = textInTree<QJNodeHTML>();
    node->setEditing(true);
    node->setEditing(false);
    node->setClouded(true);
    node->setValueForKeyPath(true, QStringLiteral("enableCloud"));
    // Starting editing directly and through the "enableCloud" key path each make one plain editor
    // for the HTML element, so two Plain kinds are recorded.
    EXPECT_EQ(kinds, QList<QJNodeTextEditView::Kind>(2, QJNodeTextEditView::Kind::Plain));

    auto text = textInTree();
    text->setEditing(true);
    EXPECT_EQ(kinds.last(), QJNodeTextEditView::Kind::Styled);
}

TEST_F(QJNodeTextEditingTest, EnableCloudSwitchesBetweenEditorAndBrowser)
{
    installEditors();
    auto node = textInTree();
    node->setGlobalContent(true);
    node->setContentURLString(QStringLiteral("https://cloud.example/items/9"));

    // Turning cloud on through the key path clears global content and starts an editor without
    // opening anything.
    node->setClouded(true);
    node->setValueForKeyPath(true, QStringLiteral("enableCloud"));
    EXPECT_FALSE(node->globalContent());
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first()->calls, QStringList{QStringLiteral("start")});
    EXPECT_TRUE(opener->opened.isEmpty());

    // Turning it off stops the editor, opens the item's "/edit" page and defers one grandparent
    // refresh.
    node->setClouded(false);
    node->setValueForKeyPath(false, QStringLiteral("enableCloud"));
    EXPECT_EQ(views.first()->calls, QStringList({QStringLiteral("start"), QStringLiteral("stop")}));
    EXPECT_FALSE(node->textEditView());
    EXPECT_EQ(opener->opened, QStringList{QStringLiteral("https://cloud.example/items/9/edit")});
    scheduler->advance(1);
    EXPECT_EQ(grandparent->hooks.filter(QStringLiteral("refresh")).size(), 1);
}

TEST_F(QJNodeTextEditingTest, GlobalContentReplacesTheEditorsText)
{
    installEditors();
    auto storePage = std::make_shared<StorePage>();
    storePage->store->setContent(QVariant::fromValue(QJStyledText(QStringLiteral("shared"))), QStringLiteral("G"));
    auto node = QJNode::make<QJNodeText>();
    node->setPlugin(storePage);
    node->setGlobalContentId(QStringLiteral("G"));
    node->setEditing(true);
    // The store's content under "G" replaces the node's text and is pushed into the open view with
    // `setText`.
    node->updateGlobalContent();
    EXPECT_EQ(node->styledText(), QJStyledText(QStringLiteral("shared")));
    EXPECT_EQ(views.first()->calls, QStringList({QStringLiteral("start"), QStringLiteral("setText shared")}));

    // Detached: nothing is read.
    auto detached = QJNode::make<QJNodeText>();
    detached->setGlobalContentId(QStringLiteral("G"));
    detached->updateGlobalContent();
    EXPECT_EQ(detached->styledText(), QJNodeText::attributedLorem());
}

// Records the thread it is destroyed on.
class ThreadTrackedText : public QJNodeText
{
public:
    explicit ThreadTrackedText(Key key) : QJNodeText(key) {}
    ~ThreadTrackedText() override { *destroyedOn = QThread::currentThread(); }
    // Held through a shared pointer so the test can read the thread after the element is gone.
    std::shared_ptr<QThread *> destroyedOn = std::make_shared<QThread *>(nullptr);
};

// With the real thread pool: the fetch runs on a worker, and an element
// dropped meanwhile is still destroyed on the main thread.
TEST(QJNodeTextCloudThreads, TheFetchHandsBackToTheMainThread)
{
    // The real scheduler, so the fetch runs on a worker and hands back through the event loop.
    QJScheduler::setShared(std::make_shared<QJEventLoopScheduler>());
    auto cloud = std::make_shared<FakeCloudClient>();
    QJCloudClient::setShared(cloud);
    const QString item = QStringLiteral("https://cloud.example/items/9");
    cloud->values.insert(item + QStringLiteral("/json html"), QStringLiteral("<p>fresh</p>"));

    auto node = QJNode::make<ThreadTrackedText>();
    node->setClouded(true);
    node->setContentURLString(item);
    const auto destroyedOn = node->destroyedOn;
    std::weak_ptr<QJNodeText> weak = node;
    // Nothing is cached yet, so the read returns null and starts the one fetch checked below.
    EXPECT_TRUE(node->cloudContent().isNull());
    node.reset();

    // Bounded, so that a lost hand-off fails instead of hanging.
    const QDeadlineTimer deadline(10000);
    while (!weak.expired() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(weak.expired());
    // The destructor ran on the application's main thread, not the worker's.
    EXPECT_EQ(*destroyedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(cloud->asked, QStringList{item + QStringLiteral("/json html")});

    // Not a fixture test, so it resets the shared instances itself.
    QJCloudClient::setShared(nullptr);
    QJScheduler::setShared(nullptr);
}

} // namespace
