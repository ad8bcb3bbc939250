/*
 * Keeps one popover window and one controller for each library kind in a process-wide array shared
 * by every page. Each page's views record their own button as a kind's current button before
 * toggling it. popoverWindow creates a kind's window on first request, at libWidth by 450, placed
 * from the current button, and gives it that kind's controller. popoverWindowButton opens,
 * refocuses or closes it under a button; pointPopover keeps attached windows under their buttons.
 * releaseAll, connected to aboutToQuit, drops controllers before windows.
 */
#include "editor/controllers/QJLibraryPopovers.h"

#include "editor/controllers/QJMediaPopoverController.h"
#include "editor/controllers/QJPopoverController.h"
#include "editor/controllers/QJTemplatesPopoverController.h"
#include "editor/flexlist/QJFlexView.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/library/QJSlicesController.h"

#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPointView.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/views/QJScreenCoordinates.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

#include <array>
#include <memory>

namespace {

// The fixed content height of every library popover; the width comes from libWidth.
constexpr qreal contentHeight = 450;

struct Popover
{
    // Shared with the controller, whose represented object it is.
    std::shared_ptr<QJPopoverWindow> window;
    // Null until the kind's window is first requested, and also when creation fails.
    std::unique_ptr<QJPopoverController> controller;
    // Cleared if the button is deleted; a window created after that gets a null placement target.
    QPointer<QWidget> button;
};

// Never destroyed with the other statics: the windows must go before the
// application does (releaseAll), not after it.
std::array<Popover, 3> &popovers()
{
    // Allocated once and never freed, so no destructor runs after the application is gone. Each
    // Kind value is used directly as an index, so kinds must stay below 3.
    static auto *all = new std::array<Popover, 3>;
    return *all;
}

void placeUnderButton(QJPopoverWindow *window, QWidget *button)
{
    // Keeps the window's size and moves only its origin, to below the button's rectangle on
    // screen.
    QRectF frame = window->frame();
    frame.moveTo(QJPopoverGeometry::originUnderButton(QJScreenCoordinates::screenRectForView(button), frame.size()));
    window->setFrame(frame);
}

// The list of the kind's library, for a window whose content is that big.
std::unique_ptr<QJPopoverController> makeController(QJLibraryPopovers::Kind kind,
                                                   const std::shared_ptr<QJPopoverWindow> &window, const QRect &frame)
{
    // Cairns, and any other kind, get the plain elements controller.
    switch (kind) {
    case QJLibraryPopovers::Templates:
        return QJViewController::create<QJTemplatesPopoverController>(window, frame);
    case QJLibraryPopovers::Media:
        return QJViewController::create<QJMediaPopoverController>(window, frame);
    default:
        return QJViewController::create<QJPopoverController>(window, frame);
    }
}

QString titleFor(QJLibraryPopovers::Kind kind)
{
    switch (kind) {
    case QJLibraryPopovers::Templates:
        return QStringLiteral("Cairn Templates");
    case QJLibraryPopovers::Media:
        return QStringLiteral("Cairn Media");
    default:
        return QStringLiteral("Cairn Elements");
    }
}

} // namespace

int QJLibraryPopovers::libWidth()
{
    // Read on every call, but used only when a window is created: after a style change, windows
    // that already exist keep their width.
    const bool transient = QApplication::style()->styleHint(QStyle::SH_ScrollBar_Transient);
    return transient ? 286 : 301;
}

QJPopoverWindow *QJLibraryPopovers::popoverWindow(Kind kind)
{
    Popover &popover = popovers()[kind];
    // Built only once per kind, until releaseAll; the button recorded at that moment gives the
    // first position.
    if (!popover.window) {
        const QRectF target = QJScreenCoordinates::screenRectForView(popover.button);
        popover.window = QJPopoverWindow::popoverWindowWithContentSize(QSizeF(libWidth(), contentHeight), target);
        popover.window->setWindowTitle(titleFor(kind));
        // The connection has no context object, so it lasts as long as the application. A window
        // recreated after releaseAll adds another one, which is harmless: resetting empty pointers
        // does nothing.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { releaseAll(); });
        // The window is stored first: the controller asks for it.
        QJPopoverWindow *window = popover.window.get();
        // The controller's frame is the point view's content area, starting at the origin.
        popover.controller =
            makeController(kind, popover.window, QRect(QPoint(0, 0), window->pointView()->contentRect().size()));
        // Without a controller the window stays empty but is still returned.
        if (popover.controller) {
            window->setContentView(popover.controller->view());
            // Only creation sizes the window; the top edge stays.
            window->setHeightFixedPosition(popover.controller->initialHeight());
            window->checkHeight();
        }
    }
    return popover.window.get();
}

void QJLibraryPopovers::reloadCairnsList()
{
    // Only the elements popover's list is reloaded, and only if it exists.
    const auto &controller = popovers()[Cairns].controller;
    if (controller && controller->libController())
        QJCairnsKitPlugin::reloadLibController(*controller->libController());
}

QJPopoverWindow *QJLibraryPopovers::existingPopoverWindow(Kind kind)
{
    return popovers()[kind].window.get();
}

QWidget *QJLibraryPopovers::currentButton(Kind kind)
{
    // Null if no button was ever set, or if it has been deleted.
    return popovers()[kind].button;
}

void QJLibraryPopovers::setCurrentButton(Kind kind, QWidget *button)
{
    popovers()[kind].button = button;
}

void QJLibraryPopovers::closeAttachedPopovers()
{
    // Only windows attached to a parent window close; a detached popover stays open.
    for (Popover &popover : popovers()) {
        if (popover.window && popover.window->parentWindow())
            popover.window->close();
    }
}

void QJLibraryPopovers::popoverWindowButton(QJPopoverWindow *window, QWidget *button)
{
    if (!window)
        return;
    // The visibility is read before closing, because closing the attached popovers can hide this
    // window. Visible and attached: it closes and stays closed. Hidden: it is placed, attached and
    // shown. Visible but detached: it stays open and is raised and focused.
    const bool wasVisible = window->isVisible();
    closeAttachedPopovers();
    if (!wasVisible) {
        placeUnderButton(window, button);
        window->checkHeight();
        // With no button the window is shown without being attached to any window.
        if (button)
            window->attachToWindow(button->window());
    }
    if (window->isVisible() || !wasVisible) {
        window->show();
        window->raise();
        window->activateWindow();
        window->pointView()->setFocus();
    }
}

void QJLibraryPopovers::pointPopover(QJPopoverWindow *window, QWidget *button)
{
    // Only visible, attached windows follow their button; a detached one keeps the position it was
    // moved to.
    if (!window || !window->isVisible() || !window->parentWindow())
        return;
    placeUnderButton(window, button);
}

QList<std::shared_ptr<LibController>> QJLibraryPopovers::existingLibControllers()
{
    QList<std::shared_ptr<LibController>> lists;
    // In kind order: elements, templates, media. Kinds with no controller or no list add nothing.
    for (const Popover &popover : popovers()) {
        if (popover.controller && popover.controller->libController())
            lists << popover.controller->libController();
    }
    return lists;
}

void QJLibraryPopovers::releaseAll()
{
    // The controller first: it deletes its list, which sits in the window.
    for (Popover &popover : popovers()) {
        popover.controller.reset();
        // After the controller is gone, the window is released too. Both are null afterwards, so
        // the next popoverWindow call builds them again.
        popover.window.reset();
    }
}
