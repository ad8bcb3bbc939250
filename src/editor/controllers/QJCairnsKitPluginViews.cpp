/*
 * Builds and owns one page's editor interface, lazily. Every host entry point calls loadNib, which
 * on its first call creates the Cairns widgets, the developer window, the main view controller
 * with its preview surface and toolbar, and the info panel, then wires the buttons. Later calls
 * return at once because m_ui is already set. The outlet accessors return null until the interface
 * exists, checked through m_cairnsView, a QPointer that clears itself if the host's window deletes
 * the view. The library popovers are shared by all pages in QJLibraryPopovers; these methods only
 * record this page's button and toggle the popover.
 */
#include "editor/controllers/QJCairnsKitPluginViews.h"

#include "ui_Cairns.h"
#include "ui_DeveloperWindow.h"

#include "editor/controllers/QJLibraryPopovers.h"
#include "editor/controllers/QJLibraryReload.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/navbar/QJNavbarView.h"
#include "editor/navbar/QJSlide.h"
#include "editor/toolbar/QJToolbarView.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/views/QJEditorAreaView.h"
#include "editor/views/QJSidebarView.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/views/QJMainWrapperView.h"
#include "editor/views/QJNodeImageEditView.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJPreviewSurface.h"
#include "foundation/QJUndoManager.h"
#include "page/QJCairnsKitPlugin.h"
#include "page/QJUpdateScheduler.h"
#include "nodes/QJTopNode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace {

// Installed by install(); each page gets its own views, all using one copy of the surface factory.
class ViewsFactory : public QJPageViews::Factory
{
public:
    explicit ViewsFactory(QJCairnsKitPluginViews::SurfaceFactory surfaceFactory)
        : m_surfaceFactory(std::move(surfaceFactory))
    {
    }

    std::unique_ptr<QJPageViews> viewsForPage(QJCairnsKitPlugin &page) override
    {
        return std::make_unique<QJCairnsKitPluginViews>(page, m_surfaceFactory);
    }

    // Whichever application window is active when asked; null if none is.
    QObject *mainWindow() const override { return QApplication::activeWindow(); }

private:
    QJCairnsKitPluginViews::SurfaceFactory m_surfaceFactory;
};

} // namespace

// Nothing is built here: the widgets and the controller wait for the first loadNib.
QJCairnsKitPluginViews::QJCairnsKitPluginViews(QJCairnsKitPlugin &page, SurfaceFactory surfaceFactory)
    : m_page(page), m_surfaceFactory(std::move(surfaceFactory))
{
}

QJCairnsKitPluginViews::~QJCairnsKitPluginViews()
{
    // The controller may outlive the views in a queued task: it must not reach
    // the preview that goes with them.
    if (m_nodeController)
        m_nodeController->setWebView(nullptr);
    // Deleting through the QPointers is a no-op for a widget the host's window has already
    // deleted. Deleting the Cairns view also removes its children and ends the connections bound
    // to it. The developer window is top-level, so it needs its own delete.
    delete m_cairnsView.data();
    delete m_optionsView.data();
    delete m_devWindow.data();
}

// The cast yields null when the page's views are another kind of QJPageViews.
QJCairnsKitPluginViews *QJCairnsKitPluginViews::of(QJCairnsKitPlugin *page)
{
    return page ? dynamic_cast<QJCairnsKitPluginViews *>(page->views()) : nullptr;
}

void QJCairnsKitPluginViews::install(SurfaceFactory surfaceFactory)
{
    QJPageViews::setFactory(std::make_shared<ViewsFactory>(std::move(surfaceFactory)));
    QJNodeImageEditView::install();
    QJNodeTextEditor::install();
}

// The Ui outlets are children of m_cairnsView. Once the host deletes that view they would dangle,
// so every outlet accessor checks it first.
QWidget *QJCairnsKitPluginViews::mainWrapperView() const
{
    return m_cairnsView ? m_ui->mainWrapperView : nullptr;
}

QJSidebarView *QJCairnsKitPluginViews::sideView() const
{
    return m_cairnsView ? m_ui->sideView : nullptr;
}

QJSlide *QJCairnsKitPluginViews::viewModeSlide() const
{
    return m_cairnsView ? m_ui->viewModeSlide : nullptr;
}

QJEditorAreaView *QJCairnsKitPluginViews::editorArea() const
{
    return m_cairnsView ? m_ui->editorArea : nullptr;
}

void QJCairnsKitPluginViews::loadNib()
{
    // Runs inline: the host calls on the main thread, where posting and
    // waiting would never return.
    if (m_ui)
        return;
    // m_ui is set before anything else, so any later step that reaches loadNib again returns early
    // instead of building twice.
    m_ui = std::make_unique<Ui::Cairns>();
    // Parentless: the host places it, and a window of its own may take ownership.
    m_cairnsView = new QWidget;
    m_ui->setupUi(m_cairnsView);
    // The outlets get weak references, so they do not keep the page alive. weak_from_this and
    // shared_from_this both need the page to be owned by a std::shared_ptr already; otherwise the
    // shared_from_this call below throws std::bad_weak_ptr.
    m_ui->mainWrapperView->setPlugin(m_page.weak_from_this());
    m_ui->viewModeSlide->setPlugin(m_page.weak_from_this());
    // The editor area gets both panes, so it can show and hide the side view next to the preview.
    m_ui->editorArea->setViews(m_ui->mainWrapperView, m_ui->sideView);
    m_ui->navbarView->awakeFromNib(m_ui->cairnsPopoverButton, m_ui->templatesPopoverButton, m_ui->mediaPopoverButton,
                                   m_ui->infoButton);
    // The views live as long as the interface: the connections end with it.
    QObject::connect(m_ui->cairnsPopoverButton, &QAbstractButton::clicked, m_cairnsView,
                     [this] { doPopoverCairnsLibrary(); });
    QObject::connect(m_ui->templatesPopoverButton, &QAbstractButton::clicked, m_cairnsView,
                     [this] { doPopoverTemplatesLibrary(); });
    QObject::connect(m_ui->mediaPopoverButton, &QAbstractButton::clicked, m_cairnsView,
                     [this] { doPopoverMediaLibrary(); });
    QObject::connect(m_ui->infoButton, &QAbstractButton::clicked, m_cairnsView, [this] { doToggleSideView(); });
    // An empty widget, handed to the host as the page's options view.
    m_optionsView = new QWidget;
    // The developer window is built in the same pass, so its debug views exist whenever the
    // interface does.
    loadDevWindow();

    m_nodeController = std::make_shared<QJMainViewController>();
    // The factory may be empty or may return null. Then no preview widget is added, and the
    // controller is given a null web view.
    if (m_surfaceFactory)
        m_webView = m_surfaceFactory(m_ui->mainWrapperView);
    if (m_webView)
        m_ui->mainWrapperView->layout()->addWidget(m_webView->widget());
    m_nodeController->setWebView(m_webView);
    // The host focuses the page's view to hand the page its keys.
    m_cairnsView->setFocusProxy(m_nodeController->controlView());
    m_nodeController->setPlugin(m_page.shared_from_this());
    // The controller and the page are linked both ways, and the controller and toolbar likewise,
    // before updateToolbar reads the controller's state.
    m_page.setNodeController(m_nodeController);
    m_ui->toolbarView->setNodeController(m_nodeController);
    m_nodeController->setToolbar(m_ui->toolbarView);
    m_ui->toolbarView->updateToolbar();

    // The info panel fills the side view.
    m_infoController = QJViewController::create<QJInfoController>(nullptr, QRect());
    if (m_infoController)
        m_ui->sideView->layout()->addWidget(m_infoController->view());
    // The controller refreshes last, once its preview, toolbar and page are all in place.
    m_nodeController->refresh();
}

void QJCairnsKitPluginViews::loadDevWindow()
{
    m_devUi = std::make_unique<Ui::DeveloperWindow>();
    // A top-level window with no parent, so deleting the Cairns view does not take it along; the
    // destructor deletes it separately.
    m_devWindow = new QWidget(nullptr, Qt::Window);
    m_devUi->setupUi(m_devWindow);
    m_debugLogView = QJPlainTextEditView(m_devUi->debugLogView);
    m_debugDumpView = QJPlainTextEditView(m_devUi->debugDumpView);
    // The page outlives its views, which outlive the window's buttons.
    QJCairnsKitPlugin *page = &m_page;
    // The window is the connections' context: they end when the window is deleted, so the page
    // pointer is never reached after that.
    QObject::connect(m_devUi->devLogClearButton, &QAbstractButton::clicked, m_devWindow,
                     [page] { page->doDevLogClear(); });
    QObject::connect(m_devUi->debugDumpPreviewButton, &QAbstractButton::clicked, m_devWindow,
                     [page] { page->doDebugDumpPreview(); });
    QObject::connect(m_devUi->debugDumpPlistButton, &QAbstractButton::clicked, m_devWindow,
                     [page] { page->doDebugDumpPlist(); });
    QObject::connect(m_devUi->devReloadLibraryButton, &QAbstractButton::clicked, m_devWindow,
                     [page] { page->doDevReloadLibrary(); });
}

// Each request loads the interface first and returns the same widget every time.
QObject *QJCairnsKitPluginViews::userInteractionAndEditingView()
{
    loadNib();
    return m_cairnsView;
}

QObject *QJCairnsKitPluginViews::optionsAndConfigurationView()
{
    loadNib();
    return m_optionsView;
}

// The interface is ensured before the controller is used. The preview is updated and refreshed
// before refreshInfo, so the inspector reads the current selection or pick. The update checks
// start last.
void QJCairnsKitPluginViews::pluginWasSelected()
{
    loadNib();
    m_nodeController->updateWebView();
    m_nodeController->refresh();
    refreshInfo();
    QJCairnsKitPlugin::updatePluginInBackground();
    // The block update check runs in the background; nothing waits for it.
    QJUpdateScheduler::shared()->checkSlicesInBackground();
}

// The page can be left before the interface exists. Then there is no controller, but popovers are
// still closed: the attached popovers are shared by all pages. Flushing comes before the
// controller's undo actions are removed, so no undo entry still targets the controller while the
// page is away.
void QJCairnsKitPluginViews::pluginWasDeselected()
{
    if (m_nodeController)
        m_nodeController->doStopEditing();
    doCloseAllPopovers();
    if (!m_nodeController)
        return;
    m_nodeController->flush();
    if (const auto undo = m_page.sharedUndoManager())
        undo->removeAllActionsWithTarget(m_nodeController.get());
}

QObject *QJCairnsKitPluginViews::cairnsDocumentWindow() const
{
    // The top-level window holding the view, or the view itself when it has no parent window.
    return m_cairnsView ? m_cairnsView->window() : nullptr;
}

void QJCairnsKitPluginViews::stopEditingAndRedisplay()
{
    // Does nothing before the interface exists. Otherwise it ends in-place editing, flushes, then
    // redisplays, in that order.
    if (!m_nodeController)
        return;
    m_nodeController->doStopEditing();
    m_nodeController->flush();
    m_nodeController->display();
}

void QJCairnsKitPluginViews::refreshInfo()
{
    const auto properties = m_infoController ? m_infoController->propertiesController() : nullptr;
    if (!m_nodeController || !properties)
        return;
    // Trace: while a node is edited in place, the pick; otherwise the selection; if that is null,
    // the page root.
    std::shared_ptr<QJNode> node =
        m_nodeController->clickRoad().editing() ? m_nodeController->pick() : m_nodeController->selection();
    if (!node)
        node = m_nodeController->root();
    properties->setNode(node);
}

void QJCairnsKitPluginViews::setInfoNeedsRelayout()
{
    // Only marks the info list for refresh; nothing happens before the info controller exists.
    if (QJFlexView *list = m_infoController ? m_infoController->flexView() : nullptr)
        list->setNeedsRefresh(true);
}

std::optional<uint> QJCairnsKitPluginViews::viewModeSlideIndex() const
{
    // nullopt before the interface is loaded, or after the host deletes the view.
    if (const QJSlide *slide = viewModeSlide())
        return slide->index();
    return std::nullopt;
}

void QJCairnsKitPluginViews::setViewModeSlideIndex(uint mode)
{
    // Ignored until the slide exists.
    if (QJSlide *slide = viewModeSlide())
        slide->setIndex(static_cast<int>(mode));
}

// Library popovers ---------------------------------------------------------------

namespace {

// The button is recorded first: if the popover window does not exist yet, popoverWindow places it
// from the current button, which must be this page's.
void togglePopover(QJLibraryPopovers::Kind kind, QWidget *button)
{
    QJLibraryPopovers::setCurrentButton(kind, button);
    QJLibraryPopovers::popoverWindowButton(QJLibraryPopovers::popoverWindow(kind), button);
}

} // namespace

void QJCairnsKitPluginViews::doPopoverCairnsLibrary()
{
    loadNib();
    // Loading first guarantees that the button the popover is placed under exists.
    togglePopover(QJLibraryPopovers::Cairns, m_ui->cairnsPopoverButton);
}

void QJCairnsKitPluginViews::doPopoverTemplatesLibrary()
{
    loadNib();
    togglePopover(QJLibraryPopovers::Templates, m_ui->templatesPopoverButton);
}

void QJCairnsKitPluginViews::doPopoverMediaLibrary()
{
    loadNib();
    togglePopover(QJLibraryPopovers::Media, m_ui->mediaPopoverButton);
}

void QJCairnsKitPluginViews::doCloseAllPopovers()
{
    // Closes only popovers attached to a window; the popovers are shared, so this affects every
    // page's.
    QJLibraryPopovers::closeAttachedPopovers();
}

void QJCairnsKitPluginViews::reloadLibraryPopover()
{
    // Reloads only the elements list, and only if its popover has been created.
    QJLibraryPopovers::reloadCairnsList();
}

void QJCairnsKitPluginViews::checkPopoverFrames()
{
    if (!m_cairnsView)
        return;
    // Only popovers that already exist are pointed at; pointPopover skips a null, hidden or
    // detached window, so none is created or moved needlessly.
    const std::pair<QJLibraryPopovers::Kind, QWidget *> buttons[] = {
        {QJLibraryPopovers::Cairns, m_ui->cairnsPopoverButton},
        {QJLibraryPopovers::Templates, m_ui->templatesPopoverButton},
        {QJLibraryPopovers::Media, m_ui->mediaPopoverButton},
    };
    for (const auto &[kind, button] : buttons)
        QJLibraryPopovers::pointPopover(QJLibraryPopovers::existingPopoverWindow(kind), button);
}

// Side view ----------------------------------------------------------------------

void QJCairnsKitPluginViews::doToggleSideView()
{
    loadNib();
    // The side view's hidden state decides the direction: hidden slides it in, shown slides it
    // out.
    if (m_ui->sideView->isHidden())
        showSideView();
    else
        hideSideView();
}

void QJCairnsKitPluginViews::showSideView()
{
    // Null before the interface exists, so this does nothing then.
    if (QJEditorAreaView *area = editorArea())
        area->showSideView();
}

void QJCairnsKitPluginViews::hideSideView()
{
    if (QJEditorAreaView *area = editorArea())
        area->hideSideView();
}

void QJCairnsKitPluginViews::finishHideSideView()
{
    // Null before the interface exists, so this does nothing then.
    if (QJEditorAreaView *area = editorArea())
        area->finishHideSideView();
}

// Developer tools -----------------------------------------------------------------

QJPlainTextView *QJCairnsKitPluginViews::debugLogView()
{
    // Null until the developer window exists, and again once it is deleted.
    return m_devWindow ? &m_debugLogView : nullptr;
}

QJPlainTextView *QJCairnsKitPluginViews::debugDumpView()
{
    // Null until the developer window exists, and again once it is deleted.
    return m_devWindow ? &m_debugDumpView : nullptr;
}

void QJCairnsKitPluginViews::doOpenDevWindow()
{
    loadNib();
    // The QPointer is null if the window was deleted after loading; nothing is shown then.
    if (!m_devWindow)
        return;
    // Showing, raising and activating bring the window to the front even when it is already open.
    m_devWindow->show();
    m_devWindow->raise();
    m_devWindow->activateWindow();
}

QString QJCairnsKitPluginViews::previewHTML() const
{
    // Empty before the interface exists.
    return m_nodeController ? m_nodeController->previewHTML() : QString();
}

QString QJCairnsKitPluginViews::plist() const
{
    // Empty before the interface exists.
    return m_nodeController ? m_nodeController->plist() : QString();
}

void QJCairnsKitPluginViews::doDevReloadLibrary()
{
    // Passes the lists of every popover created so far; kinds never opened have no controller and
    // are left out.
    if (m_nodeController)
        QJLibraryReload::reload(*m_nodeController, QJLibraryPopovers::existingLibControllers());
}
