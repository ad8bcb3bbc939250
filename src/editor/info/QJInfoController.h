#pragma once

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QJInfoHeaderView;
class QJPropertiesController;
class QJPropertyViewController;

// The side view's info panel: the form "macSidebarInfoView", the property
// list in its scroll area, filled by the properties controller, which the
// form makes and the panel keeps. The page's views place the panel's view in
// the side view.
class QJInfoController : public QJViewController
{
public:
    ~QJInfoController() override;

    QString nibName() const override { return QStringLiteral("macSidebarInfoView"); }

    // None once the panel is gone.
    std::shared_ptr<QJPropertiesController> propertiesController() const { return m_propertiesController.lock(); }
    QJFlexView *flexView() const { return m_flexView; }
    void setOutlets(const std::shared_ptr<QJPropertiesController> &controller, QJFlexView *flexView);

    // What the list shows now: its rows in order, and the header above them.
    QList<QJPropertyViewController *> rowControllers() const;
    QJInfoHeaderView *headerView() const;

private:
    std::weak_ptr<QJPropertiesController> m_propertiesController;
    QPointer<QJFlexView> m_flexView;
};
