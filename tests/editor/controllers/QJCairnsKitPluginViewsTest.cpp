/*
 * Tests the page plugin's views against a fake preview and in-memory user defaults, which the
 * fixture installs again for each test. Most tests make a page, load its interface, fill its
 * controller with the fixture's root and block, and check the page, controller, inspector or side
 * view. Queued main-thread work and time advance only when a test drives the manual clock. The
 * page registry is static, so the empty-registry test first removes every registered page.
 */
#include "editor/controllers/QJCairnsKitPluginViews.h"

#include "../QJFakePreviewSurface.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/views/QJEditorAreaView.h"
#include "editor/views/QJSidebarView.h"
#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJUndoManager.h"
#include "foundation/QJUserDefaults.h"
#include "host/RWDocument.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"

#include <QParallelAnimationGroup>
#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A node that answers pickable, so the controller can take it as the pick inside a block.
class PickableElement : public QJNode
{
public:
    explicit PickableElement(Key key) : QJNode(key) {}
    bool isPickable() const override { return true; }
};

class QJCairnsKitPluginViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // In-memory defaults keep the value stored by setViewMode out of real settings, and the
        // installed factory makes each page's preview a QJFakePreviewSurface, which the cast in
        // surfaceOf relies on.
        QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
        QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJFakePreviewSurface(parent); });
    }
    void TearDown() override
    {
        // Both are cleared so the next test starts without this test's factory or defaults.
        QJPageViews::setFactory(nullptr);
        QJUserDefaults::setStandard(nullptr);
    }

    static QJFakePreviewSurface *surfaceOf(const std::shared_ptr<QJCairnsKitPlugin> &page)
    {
        return static_cast<QJFakePreviewSurface *>(static_cast<QJCairnsKitPluginViews *>(page->views())->webView());
    }
    static std::shared_ptr<QJMainViewController> controllerOf(const std::shared_ptr<QJCairnsKitPlugin> &page)
    {
        return static_cast<QJCairnsKitPluginViews *>(page->views())->nodeController();
    }

    // The page's controller, editing a block of a one-block page in place.
    std::shared_ptr<QJMainViewController> editingController(const std::shared_ptr<QJCairnsKitPlugin> &page)
    {
        // The interface is loaded before the views are asked for their controller.
        page->loadNib();
        auto controller = controllerOf(page);
        // The block is added before populating, so the controller gets a root with one block.
        root->addNode(node);
        controller->populateWithNewRootNode(root);
        controller->clickRoad().startEditing(node);
        // EXPECT rather than ASSERT, because googletest's fatal assertions compile only in
        // functions that return void.
        EXPECT_TRUE(controller->clickRoad().editing());
        return controller;
    }

    QJManualSchedulerScope clock;
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNode> node = QJNode::make();
};

TEST_F(QJCairnsKitPluginViewsTest, WithoutViewsEveryViewOperationDoesNothing)
{
    // Undoes the factory that SetUp installed, so this page is made with no views.
    QJPageViews::setFactory(nullptr);
    auto page = QJCairnsKitPlugin::make();
    EXPECT_EQ(page->userInteractionAndEditingView(), nullptr);
    EXPECT_EQ(page->optionsAndConfigurationView(), nullptr);
    page->pluginWasSelected();
    page->pluginWasDeselected();
    page->setViewMode(3);
    EXPECT_EQ(page->viewMode(), 2u) << "no switch and no default";
    EXPECT_EQ(page->cairnsDocumentWindow(), nullptr);
    EXPECT_EQ(page->nodeController(), nullptr);
}

TEST_F(QJCairnsKitPluginViewsTest, TheInterfaceLoadsOnceWithItsOutlets)
{
    auto page = QJCairnsKitPlugin::make();
    // The interface loads on the first request for the editing view, and until then there is no
    // document window.
    EXPECT_EQ(page->cairnsDocumentWindow(), nullptr) << "before the interface is loaded";
    auto *view = qobject_cast<QWidget *>(page->userInteractionAndEditingView());
    ASSERT_NE(view, nullptr);
    // A second request returns the same view, so the interface is not built twice.
    EXPECT_EQ(page->userInteractionAndEditingView(), view);
    for (const char *outlet : {"mainWrapperView", "sideView", "toolbarView", "navbarView"})
        EXPECT_NE(view->findChild<QWidget *>(QLatin1String(outlet)), nullptr) << outlet;
    for (const char *button : {"cairnsPopoverButton", "templatesPopoverButton", "mediaPopoverButton"})
        EXPECT_NE(view->findChild<QToolButton *>(QLatin1String(button)), nullptr) << button;

    auto *options = qobject_cast<QWidget *>(page->optionsAndConfigurationView());
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->children().isEmpty());

    // The controller is the page's editor, showing its preview in the editor area.
    auto controller = controllerOf(page);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(page->nodeController(), controller);
    EXPECT_EQ(controller->plugin(), page);
    EXPECT_EQ(surfaceOf(page)->parentWidget(), view->findChild<QWidget *>(QStringLiteral("mainWrapperView")));
    EXPECT_EQ(page->cairnsDocumentWindow(), view->window());
}

TEST_F(QJCairnsKitPluginViewsTest, SelectingLoadsThePreviewAndLeavesTheBlockCheckToTheBackground)
{
    auto page = QJCairnsKitPlugin::make();
    page->loadNib();
    controllerOf(page)->populateWithNewRootNode(nullptr);
    // Background work is held back, so the single load seen after the main queue runs shows that
    // the load does not wait for the background block check.
    clock->deferBackground(true);
    page->pluginWasSelected();
    clock->runMainQueue();
    EXPECT_EQ(surfaceOf(page)->loads.size(), 1);
}

TEST_F(QJCairnsKitPluginViewsTest, LeavingStopsEditingFlushesAndDropsTheControllersUndoActions)
{
    auto document = std::make_shared<RWDocument>();
    auto page = QJCairnsKitPlugin::make();
    page->setDocument(document);
    const auto controller = editingController(page);
    // Two undo targets: the controller's action is expected to go when the page is left, and the
    // other target's action to stay.
    int other = 0;
    document->undoManager().registerUndo(controller.get(), [] {});
    document->undoManager().registerUndo(&other, [] {});

    page->pluginWasDeselected();
    EXPECT_FALSE(controller->clickRoad().editing());
    // Something is still undoable after leaving, and nothing is once the other target's action is
    // removed, which shows the controller's own action was dropped.
    ASSERT_TRUE(document->undoManager().canUndo());
    document->undoManager().removeAllActionsWithTarget(&other);
    EXPECT_FALSE(document->undoManager().canUndo()) << "only the other target's action was left";
    EXPECT_EQ(page->sharedUndoManager().get(), &document->undoManager());
}

TEST_F(QJCairnsKitPluginViewsTest, UpdatingTheViewModeStoresItAndRedisplays)
{
    auto page = QJCairnsKitPlugin::make();
    const auto controller = editingController(page);
    page->setViewMode(3);
    // The mode is stored under cairnsEditViewMode, and redisplaying ends in-place editing.
    EXPECT_EQ(QJUserDefaults::standard().integerForKey(QStringLiteral("cairnsEditViewMode")), 3);
    EXPECT_FALSE(controller->clickRoad().editing());
}

TEST_F(QJCairnsKitPluginViewsTest, TheInspectorShowsThePickWhileEditingElseTheSelectionElseTheRoot)
{
    auto page = QJCairnsKitPlugin::make();
    const auto controller = editingController(page);
    auto *views = static_cast<QJCairnsKitPluginViews *>(page->views());
    QJInfoController *info = views->infoController();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->view()->parentWidget(), views->cairnsView()->findChild<QWidget *>(QStringLiteral("sideView")));

    auto block = QJNode::make();
    root->addNode(block);
    const auto element = QJNode::make<PickableElement>();
    block->addNode(element);
    controller->setSelection(block);
    controller->setPick(element);
    // The inspector is checked only after runMainQueue has run the queued refresh.
    page->refreshInfo();
    clock->runMainQueue();
    EXPECT_EQ(info->propertiesController()->node(), element);

    // Once editing stops, the pick no longer counts and the selected block is shown.
    controller->doStopEditing();
    page->refreshInfo();
    clock->runMainQueue();
    EXPECT_EQ(info->propertiesController()->node(), block);

    // With neither a pick nor a selection, the inspector falls back to the root.
    controller->setSelection(nullptr);
    page->refreshInfo();
    clock->runMainQueue();
    EXPECT_EQ(info->propertiesController()->node(), root);
}

TEST_F(QJCairnsKitPluginViewsTest, TheSideViewSlidesInAndOut)
{
    auto page = QJCairnsKitPlugin::make();
    auto *view = static_cast<QWidget *>(page->userInteractionAndEditingView());
    view->resize(1000, 600);
    view->show();
    auto *views = static_cast<QJCairnsKitPluginViews *>(page->views());
    QJEditorAreaView *area = views->editorArea();
    QWidget *side = views->sideView();
    const int w = area->width();
    const int h = area->height();
    // The side view starts hidden, and the wrapper takes the full width of the editor area.
    EXPECT_TRUE(side->isHidden());
    EXPECT_EQ(views->mainWrapperView()->width(), w);

    views->doToggleSideView();
    // The side view is 290 wide. For an area 1000 wide it starts at x 1000 and ends the slide at
    // 710, and the wrapper narrows to 710.
    EXPECT_TRUE(side->isVisible());
    EXPECT_EQ(side->geometry(), QRect(w, 0, 290, h)) << "it starts outside the right edge";
    // Jumping the animation to its duration takes the place of waiting for the slide to end.
    area->slide()->setCurrentTime(QJEditorAreaView::slideDuration);
    EXPECT_EQ(side->geometry(), QRect(w - 290, 0, 290, h));
    EXPECT_EQ(views->mainWrapperView()->size(), QSize(w - 290, h));

    views->doToggleSideView();
    // Hiding leaves the side view where it was at first. It is still visible at 0.19 s on the
    // manual clock and hidden at 0.2 s.
    EXPECT_EQ(side->pos(), QPoint(w - 290, 0));
    clock->advance(0.19);
    EXPECT_TRUE(side->isVisible());
    clock->advance(0.01);
    EXPECT_TRUE(side->isHidden()) << "hidden 0.2 s after the hide starts";
    area->slide()->setCurrentTime(QJEditorAreaView::slideDuration);
    EXPECT_EQ(views->mainWrapperView()->size(), QSize(w, h));

    // A resize in the middle of hiding cuts the slide short; the editor area
    // still ends up with the whole width.
    views->showSideView();
    area->slide()->setCurrentTime(QJEditorAreaView::slideDuration);
    views->hideSideView();
    // The resize comes while the hide is under way.
    view->resize(1100, 600);
    clock->advance(0.2);
    EXPECT_EQ(views->mainWrapperView()->width(), area->width());
}

TEST_F(QJCairnsKitPluginViewsTest, PagesAreFoundByTheirWindow)
{
    auto first = QJCairnsKitPlugin::make();
    auto second = QJCairnsKitPlugin::make();
    // Made without registering; the test expects neither pageForWindow nor mainPage to answer it,
    // even though its view shares the window.
    auto unregistered = QJCairnsKitPlugin::createWithSandwich(nullptr);
    QWidget window;
    static_cast<QWidget *>(second->userInteractionAndEditingView())->setParent(&window);
    static_cast<QWidget *>(unregistered->userInteractionAndEditingView())->setParent(&window);
    // The first page's interface is loaded outside the shared window.
    first->loadNib();

    QJLogCapture log;
    EXPECT_EQ(QJCairnsKitPlugin::pageForWindow(nullptr), nullptr);
    EXPECT_TRUE(log.lines().isEmpty()) << "a null window answers none silently";
    EXPECT_EQ(QJCairnsKitPlugin::pageForWindow(&window), second);

    QWidget elsewhere;
    EXPECT_EQ(QJCairnsKitPlugin::pageForWindow(&elsewhere), nullptr);
    // An unknown window answers none and logs the failure, unlike the null window.
    EXPECT_TRUE(log.contains(QStringLiteral("Could not find Cairns page for the front window.")));

    // No window is active: the first registered page.
    const auto pages = QJCairnsKitPlugin::allPages();
    ASSERT_TRUE(pages && !pages->isEmpty());
    EXPECT_EQ(QJCairnsKitPlugin::mainPage(), pages->first());
    EXPECT_NE(QJCairnsKitPlugin::mainPage(), unregistered);
    // The views are unparented before the window on the stack is destroyed, because a QWidget
    // deletes its children and would take the pages' views with it.
    static_cast<QWidget *>(second->userInteractionAndEditingView())->setParent(nullptr);
    static_cast<QWidget *>(unregistered->userInteractionAndEditingView())->setParent(nullptr);
}

TEST_F(QJCairnsKitPluginViewsTest, MainPageWithoutPagesLogsAndAnswersNone)
{
    // value_or covers a registry that answers no list at all; every registered page is removed so
    // mainPage has none to answer.
    for (const auto &page : QJCairnsKitPlugin::allPages().value_or(QJCairnsKitPlugin::PageList()))
        QJCairnsKitPlugin::removePage(page);
    QJLogCapture log;
    EXPECT_EQ(QJCairnsKitPlugin::mainPage(), nullptr);
    // Either wording of the empty-registry message is accepted.
    EXPECT_TRUE(log.contains(QStringLiteral("Could not find Cairns main page, no pages could be found.")) ||
                log.contains(QStringLiteral("Could not find Cairns main page, zero pages could be found.")));
}

} // namespace

namespace {

TEST_F(QJCairnsKitPluginViewsTest, TheDeveloperWindowShowsTheLogAndTheDumpsOfThePageEditor)
{
    auto page = QJCairnsKitPlugin::make();
    // A log line written before the interface exists is kept and shows in the log view once the
    // interface is loaded.
    page->doDevLog(QStringLiteral("before"));
    page->loadNib();
    auto *views = static_cast<QJCairnsKitPluginViews *>(page->views());
    ASSERT_NE(views->devWindow(), nullptr);
    // The developer window is made with the interface but stays hidden until doOpenDevWindow.
    EXPECT_FALSE(views->devWindow()->isVisible());
    page->doDevLog(QStringLiteral("after"));
    EXPECT_EQ(views->debugLogView()->text(), QStringLiteral("before\n\nafter\n"));

    root->addNode(node);
    auto controller = controllerOf(page);
    controller->populateWithNewRootNode(root);
    page->doDebugDumpPreview();
    // Each dump replaces the text of the dump view: first with the preview HTML, then with the
    // plist.
    EXPECT_EQ(views->debugDumpView()->text(), controller->previewHTML());
    EXPECT_TRUE(views->debugDumpView()->text().contains(QStringLiteral("<html")));
    page->doDebugDumpPlist();
    EXPECT_EQ(views->debugDumpView()->text(), controller->plist());

    page->doOpenDevWindow();
    EXPECT_TRUE(views->devWindow()->isVisible());
    // The clear button empties the log view.
    views->devWindow()->findChild<QAbstractButton *>(QStringLiteral("devLogClearButton"))->click();
    EXPECT_EQ(views->debugLogView()->text(), QString());
}

} // namespace
