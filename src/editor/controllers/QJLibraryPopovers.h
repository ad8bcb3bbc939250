#pragma once

#include <QList>
#include <QRectF>

#include <memory>

class LibController;
class QJPopoverWindow;
class QWidget;

// The three library popovers, shared by every page of the process: made on
// first request, kept, and placed under the button of the page that last
// toggled them. A button is held weakly: one that is gone counts as none
// recorded. Main thread only.
class QJLibraryPopovers
{
public:
    enum Kind { Cairns, Templates, Media };

    // The content width: wider where the style's scroll bars take room
    // beside the list rather than over it.
    static int libWidth();
    static QJPopoverWindow *popoverWindow(Kind kind);
    // The window if it was made; never makes it.
    static QJPopoverWindow *existingPopoverWindow(Kind kind);
    static QWidget *currentButton(Kind kind);
    static void setCurrentButton(Kind kind, QWidget *button);

    // Closes the popovers attached to a window; detached ones stay open.
    static void closeAttachedPopovers();
    // Opens the popover under the button, attached to the button's window, or
    // closes it when it was open and attached.
    static void popoverWindowButton(QJPopoverWindow *window, QWidget *button);
    // Re-places an open, attached popover under its button.
    static void pointPopover(QJPopoverWindow *window, QWidget *button);
    // The lists of the popovers made so far, blocks, templates, media in that
    // order; a popover not made yet is passed over (it fills its list when made).
    static QList<std::shared_ptr<LibController>> existingLibControllers();
    // Fills the blocks popover's list again; nothing before it was made.
    static void reloadCairnsList();
    // Deletes the windows; the application does this before it goes.
    static void releaseAll();
};
