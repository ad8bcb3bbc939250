/*
 * Checks drawn pixels of the editor's chrome on a real X display: the library popover's place
 * under its button, its dark frame around a light content area, and the navigation bar's shading
 * and outlines. A separate test checks that the view-mode switch gives every preview frame the
 * class for its mode. The fixture shows a page's editor in a 1000 by 800 window at (60, 40), and
 * SetUp waits until it is exposed so the grabs have something painted.
 */
#include "../QJShownPage.h"
#include "QJDisplayPage.h"
#include "editor/controllers/QJLibraryPopovers.h"
#include "editor/navbar/QJNavbarView.h"
#include "editor/navbar/QJSlide.h"
#include "editor/popover/QJPopoverPointView.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/views/QJScreenCoordinates.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A page's editor in a window on the X server, its preview a plain widget.
class QJChromeDisplayTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(window)); }

    // qGray gives a weighted grey level from 0 (black) to 255 (white); the thresholds below
    // compare against it.
    static int grey(QRgb pixel) { return qGray(pixel); }

    // The width matters: the side-panel separator checked at x = 290 depends on a 1000-wide
    // window.
    QJShownPage shown{QRect(60, 40, 1000, 800)};
    QWidget *window = shown.window;
    QJCairnsKitPluginViews *views = shown.views;
};

TEST_F(QJChromeDisplayTest, ThePopoverIsDarkChromeAroundALightContentArea)
{
    views->doPopoverCairnsLibrary();
    QJPopoverWindow *popover = QJLibraryPopovers::existingPopoverWindow(QJLibraryPopovers::Cairns);
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));

    // Under its button on the real screen: centred, its top 35 below the button's centre.
    auto *button = window->findChild<QToolButton *>(QStringLiteral("cairnsPopoverButton"));
    // Mapped to global coordinates to compare with the popover's geometry, which is on the screen.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_NEAR(popover->geometry().center().x(), buttonOnScreen.center().x(), 1);
    // The tolerance of 1 allows for rounding when centring.
    EXPECT_NEAR(popover->geometry().top(), buttonOnScreen.center().y() + 35, 1);

    // The grab, not the screen: without a compositor the clear corners show black.
    const QImage shot = popover->pointView()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect content = popover->pointView()->contentRect();
    // Grabs are in device pixels, so logical points are scaled: at ratio 2, the point (10, 5)
    // reads pixel (20, 10).
    const auto at = [&](int x, int y) { return shot.pixel(QPoint(x, y) * ratio); };
    EXPECT_GT(grey(at(content.center().x(), content.center().y())), 200) << "light content";
    // Four pixels outside the content on each side must already be dark chrome.
    EXPECT_LT(grey(at(content.left() - 4, content.center().y())), 50) << "dark chrome to the left";
    EXPECT_LT(grey(at(content.right() + 4, content.center().y())), 50) << "and to the right";
    EXPECT_LT(grey(at(content.center().x(), content.bottom() + 4)), 50) << "and below";
    // The title strip: dark, with the white title in it.
    int whiteInTitle = 0;
    // Row 36, kept 30 pixels clear of each side, is scanned for any bright pixel of the title
    // text.
    for (int x = 30; x < shot.width() / ratio - 30; ++x)
        whiteInTitle += grey(at(x, 36)) > 200;
    EXPECT_GT(whiteInTitle, 0) << "the title is drawn";
    EXPECT_LT(grey(at(content.left() + 2, content.top() - 6)), 60) << "dark above the content";
}

TEST_F(QJChromeDisplayTest, TheNavigationBarIsLightAtTheTopAndDarkAtTheBottom)
{
    auto *navbar = window->findChild<QJNavbarView *>(QStringLiteral("navbarView"));
    ASSERT_NE(navbar, nullptr);
    const QImage shot = navbar->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const int h = navbar->height();
    // Clear of the buttons and the switch: the far right, left of the info button.
    const int x = navbar->width() - 60;
    const int top = grey(shot.pixel(QPoint(x, 3) * ratio));
    const int bottom = grey(shot.pixel(QPoint(x, h - 4) * ratio));
    EXPECT_GT(top, bottom + 20) << top << " over " << bottom;
    // The bottom row must be exactly black and the second row exactly grey 90, so any change to
    // the bar's drawing fails these.
    EXPECT_EQ(grey(shot.pixel(QPoint(x, h - 1) * ratio)), 0) << "the black outline along the bottom";
    EXPECT_EQ(grey(shot.pixel(QPoint(x, 1) * ratio)), 90) << "the light edge under the top outline";
    // 1000 wide: the separators of the side panels.
    EXPECT_EQ(grey(shot.pixel(QPoint(290, h / 2) * ratio)), 0);
}

TEST(QJViewModeDisplayTest, TheSwitchGivesEveryFrameItsViewMode)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    const auto frames = [&](const char *mode) {
        return shown.evaluate(QStringLiteral("document.querySelectorAll('.mez.%1').length").arg(QLatin1String(mode)))
            .toInt();
    };
    // Every frame is counted first; each mode then waits until all of them carry its class.
    const int all = shown.evaluate(QStringLiteral("document.querySelectorAll('.mez').length")).toInt();
    ASSERT_GT(all, 0);
    const struct
    {
        uint mode;
        const char *suffix;
    } modes[] = {{3, "venti"}, {1, "tall"}, {2, "grande"}};
    for (const auto &mode : modes) {
        shown.page->setViewMode(mode.mode);
        EXPECT_EQ(shown.views->viewModeSlide()->index(), mode.mode);
        // Polled for up to ten seconds because the class change reaches the web document some time
        // after setViewMode returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames(mode.suffix) == all; }, 10000)) << mode.suffix;
    }
}

} // namespace
