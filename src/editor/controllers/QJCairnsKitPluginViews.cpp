#include "editor/controllers/QJCairnsKitPluginViews.h"

#include "ui_Cairns.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJInfoListView.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/views/QJMainWrapperView.h"
#include "editor/views/QJPreviewSurface.h"
#include "foundation/QJUndoManager.h"
#include "kit/QJCairnsKitPlugin.h"
#include "kit/update/QJUpdateScheduler.h"
#include "nodes/QJTopNode.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace {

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

    QObject *mainWindow() const override { return QApplication::activeWindow(); }

private:
    QJCairnsKitPluginViews::SurfaceFactory m_surfaceFactory;
};

} // namespace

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
    delete m_cairnsView.data();
    delete m_optionsView.data();
}

void QJCairnsKitPluginViews::install(SurfaceFactory surfaceFactory)
{
    QJPageViews::setFactory(std::make_shared<ViewsFactory>(std::move(surfaceFactory)));
}

QWidget *QJCairnsKitPluginViews::mainWrapperView() const
{
    return m_cairnsView ? m_ui->mainWrapperView : nullptr;
}

void QJCairnsKitPluginViews::loadNib()
{
    // Runs inline: the host calls on the main thread, where posting and
    // waiting would never return.
    if (m_ui)
        return;
    m_ui = std::make_unique<Ui::Cairns>();
    m_cairnsView = new QWidget;
    m_ui->setupUi(m_cairnsView);
    m_ui->mainWrapperView->setPlugin(m_page.weak_from_this());
    m_optionsView = new QWidget;

    m_nodeController = std::make_shared<QJMainViewController>();
    if (m_surfaceFactory)
        m_webView = m_surfaceFactory(m_ui->mainWrapperView);
    if (m_webView)
        m_ui->mainWrapperView->layout()->addWidget(m_webView->widget());
    m_nodeController->setWebView(m_webView);
    m_nodeController->setPlugin(m_page.shared_from_this());
    m_page.setNodeController(m_nodeController);

    m_infoController = std::make_unique<QJInfoController>();
    auto *sideLayout = m_ui->sideView->layout() ? m_ui->sideView->layout() : new QVBoxLayout(m_ui->sideView);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_infoController->view());
    m_nodeController->refresh();
}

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

void QJCairnsKitPluginViews::pluginWasDeselected()
{
    if (!m_nodeController)
        return;
    m_nodeController->doStopEditing();
    m_nodeController->flush();
    if (const auto undo = m_page.sharedUndoManager())
        undo->removeAllActionsWithTarget(m_nodeController.get());
}

QObject *QJCairnsKitPluginViews::cairnsDocumentWindow() const
{
    return m_cairnsView ? m_cairnsView->window() : nullptr;
}

void QJCairnsKitPluginViews::stopEditingAndRedisplay()
{
    if (!m_nodeController)
        return;
    m_nodeController->doStopEditing();
    m_nodeController->flush();
    m_nodeController->display();
}

void QJCairnsKitPluginViews::refreshInfo()
{
    if (!m_nodeController || !m_infoController)
        return;
    std::shared_ptr<QJNode> node =
        m_nodeController->clickRoad().editing() ? m_nodeController->pick() : m_nodeController->selection();
    if (!node)
        node = m_nodeController->root();
    m_infoController->propertiesController()->setNode(node);
}

void QJCairnsKitPluginViews::setInfoNeedsRelayout()
{
    if (m_infoController && m_infoController->listView())
        m_infoController->listView()->setNeedsRefresh(true);
}
