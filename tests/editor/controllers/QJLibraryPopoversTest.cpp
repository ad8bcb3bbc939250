/*
 * Tests the three library popovers that the page's plugin views open: each one opens under its own
 * button, only one attached popover is open at a time, and a second press closes it. A popover
 * detached from its parent stays open through close-all, a press of its button and deselection of
 * the page. Letter hot keys act only while the popover is attached. An open popover moves with its
 * button when the page checks popover frames. Each test runs on a page shown in a window at (100,
 * 100) sized 900 by 600, under a manual scheduler.
 */
#include "editor/controllers/QJLibraryPopovers.h"

#include "../QJShownPage.h"
#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPointView.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/views/QJScreenCoordinates.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJUserDefaults.h"

#include <QApplication>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using P = QJLibraryPopovers;

// The members initialise in declaration order, so page, window and views are read from shown only
// after it is built. page is a reference, so it tracks any reassignment of shown.page.
class QJLibraryPopoversTest : public testing::Test
{
protected:
    // Looks the tool button up by object name among every descendant of the window, and yields
    // nullptr if none carries that name.
    QWidget *button(const char *name) const { return window->findChild<QToolButton *>(QLatin1String(name)); }

    QJManualSchedulerScope clock;
    QJShownPage shown{QRect(100, 100, 900, 600)};
    std::shared_ptr<QJCairnsKitPlugin> &page = shown.page;
    QWidget *window = shown.window;
    QJCairnsKitPluginViews *views = shown.views;
};

TEST_F(QJLibraryPopoversTest, EachLibraryOpensUnderItsButtonAndClosesOnASecondPress)
{
    // Each row drives one pass of the loop: how to toggle that library, which kind to query, and
    // the button and title it must show.
    const struct
    {
        void (*toggle)(QJCairnsKitPluginViews *);
        P::Kind kind;
        const char *button;
        const char *title;
    } libraries[] = {
        {[](QJCairnsKitPluginViews *v) { v->doPopoverCairnsLibrary(); }, P::Cairns, "cairnsPopoverButton",
         "Cairn Elements"},
        {[](QJCairnsKitPluginViews *v) { v->doPopoverTemplatesLibrary(); }, P::Templates, "templatesPopoverButton",
         "Cairn Templates"},
        {[](QJCairnsKitPluginViews *v) { v->doPopoverMediaLibrary(); }, P::Media, "mediaPopoverButton",
         "Cairn Media"},
    };
    // The expected content width depends on whether the current style reports transient scroll
    // bars, so the test holds under either style.
    const int width = QApplication::style()->styleHint(QStyle::SH_ScrollBar_Transient) ? 286 : 301;
    // Libraries are opened in turn without closing the previous one; that each opening hid the one
    // before is checked after the loop.
    for (const auto &library : libraries) {
        library.toggle(views);
        QJPopoverWindow *popover = P::existingPopoverWindow(library.kind);
        ASSERT_NE(popover, nullptr) << library.title;
        EXPECT_EQ(popover->windowTitle(), QLatin1String(library.title));
        EXPECT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->parentWindow(), window);
        // currentButton must report the very widget the test finds by name.
        EXPECT_EQ(P::currentButton(library.kind), button(library.button));
        EXPECT_EQ(popover->pointView()->contentRect().width(), width);
        // Centred on its button, its top 35 below the button's centre.
        const QRectF b = QJScreenCoordinates::screenRectForView(button(library.button));
        // Both rects are in screen coordinates, so frame and button compare directly, within one
        // unit.
        const QRectF frame = popover->frame();
        EXPECT_NEAR(frame.center().x(), b.center().x(), 1) << library.title;
        EXPECT_NEAR(frame.y() + frame.height(), b.center().y() - 35, 1) << library.title;
    }
    // Opening one closed the others; a second press closes it.
    EXPECT_FALSE(P::existingPopoverWindow(P::Cairns)->isVisible());
    // Media was opened last, so this press toggles it closed.
    views->doPopoverMediaLibrary();
    EXPECT_FALSE(P::existingPopoverWindow(P::Media)->isVisible());
}

TEST_F(QJLibraryPopoversTest, ADetachedPopoverStaysOpenAndComesToTheFront)
{
    views->doPopoverCairnsLibrary();
    QJPopoverWindow *detached = P::existingPopoverWindow(P::Cairns);
    // Detaching clears the parent window, as the check below on parentWindow shows.
    detached->detachFromParent();
    views->doPopoverTemplatesLibrary();
    EXPECT_TRUE(detached->isVisible()) << "closing all leaves a detached popover";
    // Close-all hides the attached Templates popover but leaves the detached one visible.
    views->doCloseAllPopovers();
    EXPECT_TRUE(detached->isVisible());
    EXPECT_FALSE(P::existingPopoverWindow(P::Templates)->isVisible());
    // For a detached popover the button press does not toggle it closed or reattach it.
    views->doPopoverCairnsLibrary();
    EXPECT_TRUE(detached->isVisible()) << "pressing its button brings it to the front";
    EXPECT_EQ(detached->parentWindow(), nullptr);
    // Deselecting the page leaves the detached popover open as well.
    page->pluginWasDeselected();
    EXPECT_TRUE(detached->isVisible());
}

TEST_F(QJLibraryPopoversTest, AButtonThatIsGoneCountsAsNone)
{
    // The widget is deleted after registration, so currentButton must notice that it is gone
    // rather than return a dangling pointer.
    auto *gone = new QWidget(window);
    P::setCurrentButton(P::Media, gone);
    delete gone;
    EXPECT_EQ(P::currentButton(P::Media), nullptr);
    // With no button, screenRectForView yields an empty rect.
    EXPECT_EQ(QJScreenCoordinates::screenRectForView(P::currentButton(P::Media)), QRectF());
}

TEST_F(QJLibraryPopoversTest, HotKeysActOnlyWhileAttached)
{
    views->doPopoverCairnsLibrary();
    QJPopoverPointView *keys = P::existingPopoverWindow(P::Cairns)->pointView();
    // T from the Cairns popover is consumed, opens Templates and closes Cairns.
    EXPECT_TRUE(keys->handleKeyCode(Qt::Key_T, {}, false));
    EXPECT_TRUE(P::existingPopoverWindow(P::Templates)->isVisible());
    EXPECT_FALSE(P::existingPopoverWindow(P::Cairns)->isVisible());

    keys = P::existingPopoverWindow(P::Templates)->pointView();
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_M, Qt::ShiftModifier, false)) << "a letter with a modifier is not a hot key";
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_M, {}, true)) << "nor under Caps Lock";
    EXPECT_TRUE(keys->handleKeyCode(Qt::Key_Escape, Qt::ShiftModifier, false)) << "Escape with Shift still closes";
    EXPECT_FALSE(P::existingPopoverWindow(P::Templates)->isVisible());

    // D toggles the developer flag and goes on; R acts only with the flag set.
    views->doPopoverMediaLibrary();
    keys = P::existingPopoverWindow(P::Media)->pointView();
    // Without the developer flag R is not consumed. The test expects the flag to start unset and
    // leaves it unset again at the end.
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_R, {}, false));
    // D flips the flag but reports the key as not consumed.
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_D, {}, false));
    EXPECT_TRUE(QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsDevToolsEnable")));
    EXPECT_TRUE(keys->handleKeyCode(Qt::Key_R, {}, false));
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_D, {}, false));
    EXPECT_FALSE(QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsDevToolsEnable")));

    // Detached: no hot keys.
    P::existingPopoverWindow(P::Media)->detachFromParent();
    // The key view is still the one taken while the popover was attached; after detaching, even
    // Escape is refused and the popover stays open.
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_Escape, {}, false));
    // S opens nothing either, so Cairns stays hidden.
    EXPECT_FALSE(keys->handleKeyCode(Qt::Key_S, {}, false));
    EXPECT_TRUE(P::existingPopoverWindow(P::Media)->isVisible());
    EXPECT_FALSE(P::existingPopoverWindow(P::Cairns)->isVisible());
}

TEST_F(QJLibraryPopoversTest, AnOpenPopoverFollowsItsButtonWhenTheEditorResizes)
{
    views->doPopoverCairnsLibrary();
    QJPopoverWindow *popover = P::existingPopoverWindow(P::Cairns);
    const QRectF before = popover->frame();
    QWidget *b = button("cairnsPopoverButton");
    const QRectF buttonBefore = QJScreenCoordinates::screenRectForView(b);
    // Moves only the button, 40 to the right inside the window; the popover is not touched.
    b->move(b->pos() + QPoint(40, 0));
    // Each step on the way, so that a failure names the one that broke: the
    // button seen on screen, the popover still open and attached, its frame.
    ASSERT_EQ(QJScreenCoordinates::screenRectForView(b), buttonBefore.translated(40, 0));
    ASSERT_TRUE(popover->isVisible());
    ASSERT_EQ(popover->parentWindow(), window);
    // The frame is re-placed only by this explicit call, so the moved button is read here.
    page->checkPopoverFrames();
    // Exact equality: the popover keeps its size and vertical place and gains exactly the button's
    // shift.
    EXPECT_EQ(popover->frame(), before.translated(40, 0)) << "40 to the right and nothing else";
}

} // namespace
