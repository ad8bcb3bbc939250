#include "editor/info/QJInfoController.h"

#include "ui_macSidebarInfoView.h"

#include "editor/info/QJInfoListView.h"
#include "editor/info/QJPropertiesController.h"

#include <QScrollArea>

QJInfoController::QJInfoController()
    : m_ui(std::make_unique<Ui::macSidebarInfoView>()),
      m_propertiesController(std::make_unique<QJPropertiesController>()),
      m_view(new QWidget)
{
    m_ui->setupUi(m_view);
    m_listView = new QJInfoListView;
    m_ui->scrollView->setWidget(m_listView);
    m_listView->setDelegate(m_propertiesController.get());
    m_propertiesController->setFlexView(m_listView);
}

QJInfoController::~QJInfoController()
{
    // The list unhooks itself from the controller as it goes.
    delete m_view.data();
}
