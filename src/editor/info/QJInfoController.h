#pragma once

#include "editor/info/QJInfoListView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QJPropertiesController;

namespace Ui {
class macSidebarInfoView;
}

// The side view's info panel: the form "macSidebarInfoView" with the property
// list in its scroll area, and the list's controller. The page's views place
// the panel's view in the side view.
class QJInfoController
{
public:
    QJInfoController();
    ~QJInfoController();

    QString nibName() const { return QStringLiteral("macSidebarInfoView"); }
    // The panel, made with the controller; whoever places it owns it, else
    // the controller deletes it.
    QWidget *view() const { return m_view; }
    QJPropertiesController *propertiesController() const { return m_propertiesController.get(); }
    QJInfoListView *listView() const { return m_listView; }

private:
    std::unique_ptr<Ui::macSidebarInfoView> m_ui;
    std::unique_ptr<QJPropertiesController> m_propertiesController;
    QPointer<QWidget> m_view;
    QPointer<QJInfoListView> m_listView; // inside the scroll area of the view
};
