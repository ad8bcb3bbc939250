/*
 * Builds the library form for popover controllers and sizes the popover from the list. A loader,
 * registered under the form name during static initialisation, creates the widgets, the list
 * controller and its delegate, hands them to the owning controller and records the outlets.
 * initWithRepresentedObject runs the base setup, configures and fills the list only when the
 * outlets are set, and works out the height once.
 */
#include "editor/controllers/QJPopoverController.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJLibraryListDelegate.h"
#include "editor/flexlist/QJNibs.h"
#include "kit/library/QJSlicesController.h"

#include "ui_macSidebarLibraryView.h"

#include <algorithm>

namespace {

// The form: the list view in its scroll area, and the list controller with
// the delegate that fills the list from it.
bool loadLibraryView(QJViewController &owner)
{
    // Only popover controllers can take this form; any other owner makes the load fail before a
    // widget is made.
    auto *popover = dynamic_cast<QJPopoverController *>(&owner);
    if (!popover)
        return false;
    auto *top = new QWidget;
    Ui::macSidebarLibraryView form;
    form.setupUi(top);
    auto library = std::make_shared<QJSlicesController>();
    auto delegate = std::make_shared<QJLibraryListDelegate>(library);
    // The delegate is given to the view before the list controller gets the inner list view.
    form.flexView->setDelegate(delegate);
    library->setFlexView(form.flexView->listView());
    // Library and delegate are handed to the owner, so they are still held after this function
    // returns.
    owner.addTopLevelObject(library);
    owner.addTopLevelObject(delegate);
    owner.setView(top);
    popover->setOutlets(library, form.flexView);
    return true;
}

// Registration runs during static initialisation, under the same name that nibName() returns.
[[maybe_unused]] const bool registered =
    QJNibs::registerNib(QStringLiteral("macSidebarLibraryView"), loadLibraryView);

} // namespace

void QJPopoverController::setOutlets(std::shared_ptr<QJSlicesController> libController, QJFlexView *flexView)
{
    m_libController = std::move(libController);
    m_flexView = flexView;
}

bool QJPopoverController::initWithRepresentedObject(QJObjectRef window, const QRect &frame)
{
    if (!QJViewController::initWithRepresentedObject(std::move(window), frame))
        return false;
    if (m_libController) {
        // libType() is virtual, so the media subclass's type reaches the list here. Without
        // outlets the list is skipped and only the height is worked out.
        m_libController->setLibType(libType());
        m_libController->update();
    }
    // A missing or deleted list view gives no height, which ends at minimumHeight.
    m_initialHeight = heightForListHeight(m_flexView ? std::optional<float>(m_flexView->height()) : std::nullopt);
    return true;
}

float QJPopoverController::heightForListHeight(std::optional<float> listHeight)
{
    // Examples: a 400 list gives 591; 1400 gives 1591, cut to 1500; 100 gives 291, raised to 350.
    return std::max(std::min(listHeight.value_or(0) + listChrome, maximumHeight), minimumHeight);
}
