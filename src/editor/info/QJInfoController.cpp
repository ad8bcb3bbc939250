/*
 * Registers the loader of the "macSidebarInfoView" form and answers what the panel's list shows.
 */
#include "editor/info/QJInfoController.h"

#include "ui_macSidebarInfoView.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJNibs.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/info/QJInfoHeaderView.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyViewController.h"

namespace {

// The form: the list in its scroll area, and the properties controller that
// fills it and is its delegate.
bool loadInfoView(QJViewController &owner)
{
    // Only an info panel can own this form; for any other owner the load fails and create() gives
    // no controller.
    auto *info = dynamic_cast<QJInfoController *>(&owner);
    if (!info)
        return false;
    auto *top = new QWidget;
    Ui::macSidebarInfoView form;
    form.setupUi(top);
    // The panel holds the properties controller only weakly; the owner's top-level objects keep it
    // alive as long as the panel lives.
    auto properties = std::make_shared<QJPropertiesController>();
    form.flexView->setDelegate(properties);
    properties->setFlexView(form.flexView->listView());
    owner.addTopLevelObject(properties);
    // The owner takes the top widget and deletes it along with itself.
    owner.setView(top);
    info->setOutlets(properties, form.flexView);
    return true;
}

// Registration runs once, as this file's statics are initialised.
[[maybe_unused]] const bool registered = QJNibs::registerNib(QStringLiteral("macSidebarInfoView"), loadInfoView);

} // namespace

// Out of line: this file registers the form, and goes wherever the class does.
QJInfoController::~QJInfoController() = default;

void QJInfoController::setOutlets(const std::shared_ptr<QJPropertiesController> &controller, QJFlexView *flexView)
{
    m_propertiesController = controller;
    m_flexView = flexView;
}

QList<QJPropertyViewController *> QJInfoController::rowControllers() const
{
    QList<QJPropertyViewController *> rows;
    if (!m_flexView)
        return rows;
    for (const auto &group : m_flexView->groups()) {
        const QJPackViewController *pack = group->packViewController();
        // Groups without a pack add no rows, and items of other controller types are skipped.
        if (!pack)
            continue;
        for (const auto &item : pack->items()) {
            if (auto *row = dynamic_cast<QJPropertyViewController *>(item.get()))
                rows.append(row);
        }
    }
    return rows;
}

QJInfoHeaderView *QJInfoController::headerView() const
{
    // None when the list is gone or when its top header is of another kind.
    return m_flexView ? qobject_cast<QJInfoHeaderView *>(m_flexView->topHeaderView()) : nullptr;
}
