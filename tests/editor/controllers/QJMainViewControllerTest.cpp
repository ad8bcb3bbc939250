/*
 * Tests the editor's main view controller: the preview head and full HTML, how populating with a
 * root resets editing and selection, and which text editor is current. It also covers the registry
 * that maps a page guid to its controller, the base URL of the preview and load completion with
 * scroll restore. Finally it covers how writes to the preview are batched into one JSON script,
 * which plist is reported and which URLs are opened. The fixture wires a controller to a fake
 * preview surface and to a page built without a sandwich. Under the manual scheduler, builds
 * queued on the main queue run only when the test calls runMainQueue.
 */
#include "editor/controllers/QJMainViewController.h"

#include "../QJFakePreviewSurface.h"
#include "editor/views/QJPreviewWrites.h"
#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJNodeTextEditView.h"
#include "nodes/QJTopNode.h"
#include "kit/QJURLOpener.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records each URL instead of opening it and reports success, so the test can see which calls
// reached the opener.
class RecordingOpener : public QJURLOpener
{
public:
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// clock is declared first, so the scheduler scope exists before the controller and is destroyed
// after it.
class QJMainViewControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The controller gets a pointer to the surface member, which lives as long as the fixture.
        controller->setWebView(&surface);
        controller->setPlugin(page);
    }

    QJManualSchedulerScope clock;
    QJFakePreviewSurface surface;
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    std::shared_ptr<QJMainViewController> controller = std::make_shared<QJMainViewController>();
};

TEST_F(QJMainViewControllerTest, DocumentWithoutRootIsTheHeadAlone)
{
    const QString head = QJMainViewController::previewHead();
    ASSERT_TRUE(head.startsWith(QLatin1String("<style>")));
    ASSERT_TRUE(head.endsWith(QLatin1String("</style>")));
    EXPECT_TRUE(head.contains(QLatin1String(".selected")));
    EXPECT_EQ(controller->previewHTML(), head);

    // Populating with nullptr still installs a fresh empty top node, so the output becomes a whole
    // document around the head.
    controller->populateWithNewRootNode(nullptr);
    const QString html = controller->previewHTML();
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html><html><head>") + head + QLatin1String("</head>\n<body id='cairnsBody'")));
    EXPECT_TRUE(html.endsWith(QLatin1String("</body>\n</html>")));
}

TEST_F(QJMainViewControllerTest, PopulatingStopsEditingThenTakesTheRootAndClearsTheSelection)
{
    auto root = QJNode::make<QJTopNode>();
    auto node = QJNode::make();
    root->addNode(node);
    controller->populateWithNewRootNode(root);
    controller->setSelection(node);
    // Starts an edit on the selected node, so the next populate has editing to stop.
    controller->clickRoad().startEditing(node);
    ASSERT_TRUE(controller->clickRoad().editing());

    // Populating with nullptr ends the edit, replaces the old root with a new empty one and clears
    // the selection.
    controller->populateWithNewRootNode(nullptr);
    EXPECT_FALSE(controller->clickRoad().editing());
    ASSERT_NE(controller->root(), nullptr);
    EXPECT_NE(controller->root(), root);
    EXPECT_TRUE(controller->root()->_children().isEmpty());
    EXPECT_EQ(controller->selection(), nullptr);
}

// An in-place text editor that does nothing.
class InertTextEditView : public QJNodeTextEditView
{
public:
    void setEditing(bool) override {}
    void update() override {}
    float currentHeight() const override { return 0; }
    QJStyledText text() const override { return {}; }
    void setText(const QJStyledText &) override {}
};

TEST_F(QJMainViewControllerTest, TheTextEditViewIsTheEditedTextElementsWhateverIsSelected)
{
    // The factory makes inert editors, so starting an edit on text needs no real widget. It is
    // reset at the end so later tests do not inherit it.
    QJNodeTextEditView::setFactory([](const std::shared_ptr<QJNodeText> &, QJNodeTextEditView::Kind) {
        return std::make_shared<InertTextEditView>();
    });
    auto root = QJNode::make<QJTopNode>();
    auto block = QJNode::make();
    auto text = QJNode::make<QJNodeText>();
    auto other = QJNode::make();
    root->addNode(block);
    block->addNode(text);
    block->addNode(other);
    controller->populateWithNewRootNode(root);
    controller->setSelection(block);
    // Selection alone creates no text editor; only an edit does.
    EXPECT_EQ(controller->textEditView(), nullptr);

    controller->clickRoad().startEditing(text);
    ASSERT_TRUE(controller->clickRoad().editing());
    ASSERT_NE(text->textEditView(), nullptr);
    // The controller hands back the edited text node's own editor, not one of its own.
    EXPECT_EQ(controller->textEditView(), text->textEditView());

    // Editing an element that is not text has no text editor.
    controller->clickRoad().stopEditing();
    EXPECT_EQ(controller->textEditView(), nullptr);
    controller->clickRoad().startEditing(other);
    // Editing a node that is not text yields no editor, even while editing is on.
    EXPECT_EQ(controller->textEditView(), nullptr);
    controller->clickRoad().stopEditing();
    QJNodeTextEditView::setFactory({});
}

TEST_F(QJMainViewControllerTest, EveryBuildLoadsAndTheFirstRegistersOnce)
{
    controller->populateWithNewRootNode(nullptr);
    controller->updateWebView();
    // Two requests queue two builds; nothing loads until the main queue runs.
    controller->updateWebView();
    EXPECT_TRUE(surface.loads.isEmpty()) << "builds run on the main queue";
    // runMainQueue returns how many queued tasks ran, here both builds.
    EXPECT_EQ(clock->runMainQueue(), 2);
    ASSERT_EQ(surface.loads.size(), 2);
    EXPECT_EQ(surface.loads.at(0), surface.loads.at(1));
    EXPECT_TRUE(controller->protocolRegistered());
    EXPECT_EQ(QJMainViewController::controllerWithUid(page->guid()), controller);
    // The second build does not register the controller a second time.
    EXPECT_EQ(QJMainViewController::allControllers().count(controller), 1);
}

TEST_F(QJMainViewControllerTest, PageWithoutGuidRegistersOnALaterBuild)
{
    // Without a page there is no guid, so the build loads but cannot register.
    controller->setPlugin(nullptr);
    controller->updateWebView();
    clock->runMainQueue();
    EXPECT_EQ(surface.loads.size(), 1) << "the preview loads without registration";
    EXPECT_FALSE(controller->protocolRegistered());

    // Once the page is set, the next build registers under its guid.
    controller->setPlugin(page);
    controller->updateWebView();
    clock->runMainQueue();
    EXPECT_TRUE(controller->protocolRegistered());
    EXPECT_EQ(QJMainViewController::controllerWithUid(page->guid()), controller);
}

TEST_F(QJMainViewControllerTest, DestroyedControllerLeavesTheRegistryAndItsQueuedBuildDoesNothing)
{
    controller->updateWebView();
    clock->runMainQueue();
    const QString uid = page->guid();
    // This build is queued and the test's only reference is then dropped before it can run.
    controller->updateWebView();
    controller.reset();
    // The lookup fails as soon as the controller is destroyed, and the queued build loads nothing.
    EXPECT_EQ(QJMainViewController::controllerWithUid(uid), nullptr);
    clock->runMainQueue();
    EXPECT_EQ(surface.loads.size(), 1);
    EXPECT_EQ(QJMainViewController::controllerWithUid(uid), nullptr);
}

TEST_F(QJMainViewControllerTest, RegistryUnderConcurrentUse)
{
    std::vector<std::shared_ptr<QJMainViewController>> controllers;
    for (int i = 0; i < 8; ++i)
        controllers.push_back(std::make_shared<QJMainViewController>());
    std::vector<std::thread> threads;
    std::atomic<int> found = 0;
    for (int t = 0; t < 8; ++t) {
        // Each thread uses its own uid, so no other thread adds or removes it between its add and
        // its lookup. Every one of the 8 × 200 lookups must find its own controller, while
        // allControllers is read alongside.
        threads.emplace_back([&, t] {
            const QString uid = QStringLiteral("uid-%1").arg(t);
            for (int i = 0; i < 200; ++i) {
                QJMainViewController::addController(controllers[t], uid);
                if (QJMainViewController::controllerWithUid(uid) == controllers[t])
                    ++found;
                (void)QJMainViewController::allControllers();
                QJMainViewController::removeControllerWithUid(uid);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(found, 8 * 200);
    // Every add was paired with a remove, so the registry is empty again.
    EXPECT_EQ(QJMainViewController::controllerWithUid(QStringLiteral("uid-0")), nullptr);
}

TEST_F(QJMainViewControllerTest, BaseIsTheTemporaryFolderWithASlashOrTheRoot)
{
    controller->updateWebView();
    clock->runMainQueue();
    ASSERT_EQ(surface.bases.size(), 1);
    // The base is the page's temporary folder as a file URL with a trailing slash.
    EXPECT_EQ(surface.bases.at(0), QUrl::fromLocalFile(page->tempFilesDirectory() + QLatin1Char('/')));
    EXPECT_TRUE(surface.bases.at(0).toString().endsWith(QLatin1Char('/')));

    controller->setPlugin(nullptr);
    controller->updateWebView();
    clock->runMainQueue();
    // With no page the base falls back to the file-system root URL.
    EXPECT_EQ(surface.bases.at(1), QUrl(QStringLiteral("file:///")));
}

TEST_F(QJMainViewControllerTest, LoadCompletionRedrawsPlacesTheOverlayAndRestoresTheClampedScroll)
{
    auto root = QJNode::make<QJTopNode>();
    auto node = QJNode::make();
    root->addNode(node);
    root->setPlugin(page);
    page->setNodeController(controller);
    controller->populateWithNewRootNode(root);

    surface.documentShown = true;
    surface.contents = QSizeF(800, 3000);
    // The fake surface reports a shown document 3000 tall scrolled to 2000, which the build saves.
    surface.scroll = QPointF(0, 2000);
    controller->updateWebView();
    clock->runMainQueue();
    EXPECT_EQ(controller->savedScrollPoint(), QPointF(0, 2000));

    // The new document is shorter: the saved point is clamped to it.
    surface.contents = QSizeF(800, 1000);
    surface.scroll = QPointF();
    controller->webViewDidStartProvisionalLoad();
    EXPECT_TRUE(controller->isLoading());
    controller->webViewDidFinishLoad();
    EXPECT_FALSE(controller->isLoading());
    EXPECT_EQ(surface.overlayPlacements, 1);
    EXPECT_EQ(surface.scroll, QPointF(0, 400));

    // display() marked every node, children first: their class writes reach the preview.
    clock->advance(1);
    QCoreApplication::processEvents();
    QStringList ids;
    for (const auto &batch : surface.batches) {
        for (const auto &write : batch) {
            if (write.toObject().value(QStringLiteral("op")) == QLatin1String("class"))
                ids.append(write.toObject().value(QStringLiteral("id")).toString());
        }
    }
    // Children come before parents, and within each node the inner element's write comes before
    // the outer one's.
    EXPECT_EQ(ids, (QStringList{node->mezElementId(), node->outerElementId(), root->mezElementId(), root->outerElementId()}));
}

TEST_F(QJMainViewControllerTest, UpdatesWaitingWhenThePreviewIsBuiltWriteNothing)
{
    // Building a page schedules an update of every node's markup; the
    // preview document built afterwards already holds it.
    auto root = QJNode::make<QJTopNode>();
    auto node = QJNode::make();
    root->setPlugin(page);
    page->setNodeController(controller);
    root->addNode(node);
    controller->populateWithNewRootNode(root);
    controller->updateWebView();
    root->setNeedsRefresh();
    node->setNeedsDisplay();
    // This class write and the refresh marks are all queued before the build runs, so the built
    // document already holds their effect.
    controller->setClassName(node->mezElementId(), QStringLiteral("written"));
    clock->runMainQueue();
    clock->advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.loads.size(), 1);
    // One load and no batches: everything queued before the build is dropped rather than written
    // again.
    EXPECT_TRUE(surface.batches.isEmpty());

    // A change after the build reaches the preview as before.
    node->setNeedsRefresh();
    clock->advance(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(surface.batches.size(), 1);
    // A refresh made after the build sends one batch whose first write replaces the node's outer
    // markup.
    EXPECT_EQ(surface.batches.at(0).at(0).toObject().value(QStringLiteral("op")), QLatin1String("outer"));
}

TEST_F(QJMainViewControllerTest, WritesOfOneEventLoopPassGoAsOneCallInOrderAsJson)
{
    // The value mixes quotes, semicolons, a U+2028 line separator and a closing script tag, to
    // check that it passes through the JSON unchanged.
    const QString hostile = QStringLiteral("');alert(1);//\u2028\"</script>");
    controller->setClassName(QStringLiteral("a"), QStringLiteral("out"));
    controller->replaceInnerHTML(QStringLiteral("b"), hostile);
    controller->setStyleProperty(QStringLiteral("c"), QStringLiteral("height"), QStringLiteral("10px"));
    controller->replaceBody(QStringLiteral("<body class=\"x\">y</body>"));
    // Writes wait for the event loop; nothing has been sent yet.
    EXPECT_TRUE(surface.batches.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(surface.batches.size(), 1);
    const QJsonArray batch = surface.batches.at(0);
    // The four writes go as one batch, in call order.
    ASSERT_EQ(batch.size(), 4);
    EXPECT_EQ(batch.at(0).toObject().value(QStringLiteral("op")).toString(), QStringLiteral("class"));
    EXPECT_EQ(batch.at(1).toObject().value(QStringLiteral("value")).toString(), hostile);
    EXPECT_EQ(batch.at(2).toObject().value(QStringLiteral("property")).toString(), QStringLiteral("height"));
    EXPECT_EQ(batch.at(3).toObject().value(QStringLiteral("op")).toString(), QStringLiteral("body"));

    // The script carries the batch as one JSON literal that reads back the same.
    const QString script = QJPreviewWrites::script(batch);
    const QString prefix = QStringLiteral("cairnsPreview.apply(");
    ASSERT_TRUE(script.startsWith(prefix));
    ASSERT_TRUE(script.endsWith(QLatin1String(");")));
    // The literal is taken from between the apply( prefix and the two-character ); suffix.
    const QString literal = script.mid(prefix.size(), script.size() - prefix.size() - 2);
    // U+2028 must not appear raw in the script text, yet parsing the literal must give back the
    // same batch.
    EXPECT_FALSE(literal.contains(QChar(0x2028)));
    EXPECT_EQ(QJsonDocument::fromJson(literal.toUtf8()).array(), batch);

    // A write in a later pass goes as a second batch.
    controller->setClassName(QStringLiteral("a"), QStringLiteral("out selected"));
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.batches.size(), 2);
}

TEST_F(QJMainViewControllerTest, PlistIsTheSelectionsOrTheRoots)
{
    // Without a root there is no plist.
    EXPECT_TRUE(controller->plist().isNull());
    auto root = QJNode::make<QJTopNode>();
    auto node = QJNode::make();
    node->setUid(QStringLiteral("node-uid"));
    root->addNode(node);
    controller->populateWithNewRootNode(root);
    EXPECT_EQ(controller->plist(), root->plistTemplate());
    controller->setSelection(node);
    // A selection's template replaces the root's.
    EXPECT_EQ(controller->plist(), node->plistTemplate());
}

TEST_F(QJMainViewControllerTest, LaunchURLOpensWebAddressesOnly)
{
    auto opener = std::make_shared<RecordingOpener>();
    // The shared opener is replaced for the test and cleared before the checks, so later tests do
    // not record into it.
    QJURLOpener::setShared(opener);
    controller->launchURL(QString());
    controller->launchURL(QStringLiteral("https://example.org/help"));
    controller->launchURL(QStringLiteral("file:///etc/passwd"));
    // With nothing selected, node help opens nothing.
    controller->doNodeHelp(); // nothing selected
    QJURLOpener::setShared(nullptr);
    // Of the empty string, the https address and the file URL, only the https address reaches the
    // opener.
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
}

} // namespace
