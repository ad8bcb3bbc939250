#include "editor/controllers/QJLibraryPopovers.h"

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

constexpr qreal contentHeight = 450;

struct Popover
{
    std::unique_ptr<QJPopoverWindow> window;
    QPointer<QWidget> button;
};

// Never destroyed with the other statics: the windows must go before the
// application does (releaseAll), not after it.
std::array<Popover, 3> &popovers()
{
    static auto *all = new std::array<Popover, 3>;
    return *all;
}

void placeUnderButton(QJPopoverWindow *window, QWidget *button)
{
    QRectF frame = window->frame();
    frame.moveTo(QJPopoverGeometry::originUnderButton(QJScreenCoordinates::screenRectForView(button), frame.size()));
    window->setFrame(frame);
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
    const bool transient = QApplication::style()->styleHint(QStyle::SH_ScrollBar_Transient);
    return transient ? 286 : 301;
}

QJPopoverWindow *QJLibraryPopovers::popoverWindow(Kind kind)
{
    Popover &popover = popovers()[kind];
    if (!popover.window) {
        const QRectF target = QJScreenCoordinates::screenRectForView(popover.button);
        popover.window = QJPopoverWindow::popoverWindowWithContentSize(QSizeF(libWidth(), contentHeight), target);
        popover.window->setWindowTitle(titleFor(kind));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { releaseAll(); });
    }
    return popover.window.get();
}

QJPopoverWindow *QJLibraryPopovers::existingPopoverWindow(Kind kind)
{
    return popovers()[kind].window.get();
}

QWidget *QJLibraryPopovers::currentButton(Kind kind)
{
    return popovers()[kind].button;
}

void QJLibraryPopovers::setCurrentButton(Kind kind, QWidget *button)
{
    popovers()[kind].button = button;
}

void QJLibraryPopovers::closeAttachedPopovers()
{
    for (Popover &popover : popovers()) {
        if (popover.window && popover.window->parentWindow())
            popover.window->close();
    }
}

void QJLibraryPopovers::popoverWindowButton(QJPopoverWindow *window, QWidget *button)
{
    if (!window)
        return;
    const bool wasVisible = window->isVisible();
    closeAttachedPopovers();
    if (!wasVisible) {
        placeUnderButton(window, button);
        window->checkHeight();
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
    if (!window || !window->isVisible() || !window->parentWindow())
        return;
    placeUnderButton(window, button);
}

void QJLibraryPopovers::releaseAll()
{
    for (Popover &popover : popovers())
        popover.window.reset();
}
