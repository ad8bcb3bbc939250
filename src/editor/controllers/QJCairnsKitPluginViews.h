#pragma once

#include "editor/views/QJPlainTextEditView.h"
#include "page/QJPageViews.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QJCairnsKitPlugin;
class QJEditorAreaView;
class QJInfoController;
class QJMainViewController;
class QJPreviewSurface;
class QJSidebarView;
class QJSlide;

namespace Ui {
class Cairns;
class DeveloperWindow;
}

// The page object's view half: the interface "Cairns" (Cairns.ui) with its
// outlets, the page editor controller, and the host's hooks for the page being
// shown and left. Main thread only.
class QJCairnsKitPluginViews : public QJPageViews
{
public:
    // Makes the preview inside a parent: the web view in the editor, a fake in
    // tests.
    using SurfaceFactory = std::function<QJPreviewSurface *(QWidget *parent)>;

    explicit QJCairnsKitPluginViews(QJCairnsKitPlugin &page, SurfaceFactory surfaceFactory);
    ~QJCairnsKitPluginViews() override;

    // A page's views; none for no page or a page without these views.
    static QJCairnsKitPluginViews *of(QJCairnsKitPlugin *page);

    // Installs these views as every new page's, with the preview the factory
    // makes, and the in-place image and text editors as every image and text
    // element's.
    static void install(SurfaceFactory surfaceFactory);

    void loadNib() override;
    QObject *userInteractionAndEditingView() override;
    QObject *optionsAndConfigurationView() override;
    void pluginWasSelected() override;
    void pluginWasDeselected() override;
    QObject *cairnsDocumentWindow() const override;
    std::optional<uint> viewModeSlideIndex() const override;
    void setViewModeSlideIndex(uint mode) override;
    void stopEditingAndRedisplay() override;
    // Points the inspector at the node the user works on: the pick while a
    // node is edited in place, else the selection, else the page root.
    void refreshInfo() override;
    void setInfoNeedsRelayout() override;
    void checkPopoverFrames() override;
    void reloadLibraryPopover() override;
    QJPlainTextView *debugLogView() override;
    QJPlainTextView *debugDumpView() override;
    void doOpenDevWindow() override;
    QString previewHTML() const override;
    QString plist() const override;
    void doDevReloadLibrary() override;

    // The library popovers: each records this page's button as its current
    // one and opens or closes its popover under it.
    void doPopoverCairnsLibrary();
    void doPopoverTemplatesLibrary();
    void doPopoverMediaLibrary();
    // Closes every attached popover; a detached one stays open.
    void doCloseAllPopovers();

    // The side view slides in from the right and out again.
    void doToggleSideView();
    void showSideView();
    void hideSideView();
    void finishHideSideView();

    // Outlets; none before the interface is loaded.
    QWidget *cairnsView() const { return m_cairnsView; }
    QWidget *mainWrapperView() const;
    QJPreviewSurface *webView() const { return m_cairnsView ? m_webView : nullptr; }
    std::shared_ptr<QJMainViewController> nodeController() const { return m_nodeController; }
    // The side view's info panel; none before the interface is loaded. Its
    // view is placed in the side view.
    QJInfoController *infoController() const { return m_infoController.get(); }
    // The side panel, 290 wide: what it shows goes into its layout.
    QJSidebarView *sideView() const;
    QJSlide *viewModeSlide() const;
    QJEditorAreaView *editorArea() const;
    // The developer window, a window of its own; none before the interface
    // is loaded.
    QWidget *devWindow() const { return m_devWindow; }

private:
    void loadDevWindow();

    QJCairnsKitPlugin &m_page;
    SurfaceFactory m_surfaceFactory;
    std::unique_ptr<Ui::Cairns> m_ui;
    // The host may put the view into a window of its own, which then deletes
    // it; the page deletes what is left.
    QPointer<QWidget> m_cairnsView;
    QPointer<QWidget> m_optionsView;
    QJPreviewSurface *m_webView = nullptr; // owned by its widget, inside cairnsView
    std::shared_ptr<QJMainViewController> m_nodeController;
    std::unique_ptr<QJInfoController> m_infoController;
    std::unique_ptr<Ui::DeveloperWindow> m_devUi;
    QPointer<QWidget> m_devWindow;
    QJPlainTextEditView m_debugLogView;
    QJPlainTextEditView m_debugDumpView;
};
