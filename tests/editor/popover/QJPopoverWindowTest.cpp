/*
 * Tests the popover window on Qt's offscreen screen: the content view's place inside the chrome,
 * height changes that keep the top-left, an attached popover following its parent until a drag
 * tears it off, presses that choose between resize and move, and the Done button of a detached
 * popover. Each test builds a 289 by 450 content popover placed below a target so that the drag
 * limits do not interfere.
 */
#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPointView.h"
#include "editor/popover/QJPopoverWindow.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using G = QJPopoverGeometry;

std::unique_ptr<QJPopoverWindow> shownPopover()
{
    // Its frame lies within the offscreen screen (800 by 600), so no drag is held.
    auto popover = QJPopoverWindow::popoverWindowWithContentSize({289, 450}, {200, 590, 30, 20});
    popover->show();
    return popover;
}

TEST(QJPopoverWindow, TheContentViewSitsInsideTheChrome)
{
    auto popover = shownPopover();
    EXPECT_EQ(popover->size(), QSize(341, 524));
    QWidget first;
    popover->setContentView(&first);
    // In the widget's y-down space the content sits 26 from the left and 48 from the top, under
    // the title.
    EXPECT_EQ(first.geometry(), QRect(26, 48, 289, 450));
    popover->setHeightFixedPosition(600);
    // The extra 76 in height all goes to the content: 600 - 74 = 526.
    EXPECT_EQ(first.geometry(), QRect(26, 48, 289, 526)) << "it resizes with the window";

    QWidget second;
    popover->setContentView(&second);
    EXPECT_EQ(popover->childContentView(), &second);
    EXPECT_EQ(first.parentWidget(), nullptr) << "the old view is taken out";
    // Setting the same view again keeps it parented to the point view.
    popover->setContentView(&second);
    EXPECT_EQ(second.parentWidget(), popover->pointView());
    popover->setContentView(nullptr);
}

TEST(QJPopoverWindow, AHeightChangeKeepsTheTopLeftCorner)
{
    auto popover = shownPopover();
    const QRect before = popover->geometry();
    popover->setHeightFixedPosition(400);
    EXPECT_EQ(popover->geometry(), QRect(before.topLeft(), QSize(341, 400)));
}

TEST(QJPopoverWindow, AnAttachedPopoverFollowsItsWindowUntilTornOff)
{
    QWidget editor;
    editor.setGeometry(50, 50, 300, 200);
    editor.show();
    auto popover = shownPopover();
    popover->attachToWindow(&editor);
    const QPoint start = popover->pos();
    const QPoint editorStart = editor.pos();
    editor.move(editorStart + QPoint(30, 20));
    // While attached, the popover moves by the same offset as its window.
    EXPECT_EQ(popover->pos(), start + QPoint(30, 20));

    QJPopoverPointView *view = popover->pointView();
    // A press in the chrome without movement does not tear it off.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseMove(view, QPoint(100, 20));
    EXPECT_EQ(popover->parentWindow(), &editor);
    EXPECT_EQ(view->direction(), G::Below);
    // The first movement does.
    QTest::mouseMove(view, QPoint(110, 25));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(110, 25));
    EXPECT_EQ(popover->parentWindow(), nullptr);
    EXPECT_EQ(view->direction(), G::Detached);
    EXPECT_EQ(popover->pos(), start + QPoint(30 + 10, 20 + 5));
    editor.move(0, 0);
    EXPECT_EQ(popover->pos(), start + QPoint(40, 25)) << "a detached popover keeps its place";
}

TEST(QJPopoverWindow, ThePressHeightChoosesResizeOrMove)
{
    auto popover = shownPopover();
    QJPopoverPointView *view = popover->pointView();
    const QRect before = popover->geometry();
    // 39 above the bottom edge: a resize; dragging down makes it taller.
    const QPoint low(100, popover->height() - 39);
    QTest::mousePress(view, Qt::LeftButton, {}, low);
    QTest::mouseMove(view, low + QPoint(7, 30));
    QTest::mouseRelease(view, Qt::LeftButton, {}, low + QPoint(7, 30));
    // Dragging 30 down adds 30 to the height, 524 + 30 = 554, while the top-left stays and the
    // sideways 7 is ignored.
    EXPECT_EQ(popover->geometry(), QRect(before.topLeft(), QSize(341, 554)));
    EXPECT_EQ(view->direction(), G::Below) << "a resize does not tear it off";

    // At exactly 40: a move.
    const QPoint high(100, popover->height() - 40);
    QTest::mousePress(view, Qt::LeftButton, {}, high);
    QTest::mouseMove(view, high + QPoint(7, 30));
    QTest::mouseRelease(view, Qt::LeftButton, {}, high + QPoint(7, 30));
    // The move keeps the size from the resize and shifts the window by the full drag, 7 and 30.
    EXPECT_EQ(popover->geometry(), QRect(before.topLeft() + QPoint(7, 30), QSize(341, 554)));
}

TEST(QJPopoverWindow, DoneShowsWhileDetachedAndCloses)
{
    auto popover = shownPopover();
    QJPopoverPointView *view = popover->pointView();
    // Grabbing renders the window, so the button's visibility and geometry are current before they
    // are read.
    popover->grab();
    EXPECT_FALSE(view->closeButton()->isVisible());
    view->setDirection(G::Detached);
    popover->grab();
    ASSERT_TRUE(view->closeButton()->isVisible());
    EXPECT_EQ(view->closeButton()->text(), QStringLiteral("Done"));
    // In y-down space the 26-high button at y-up 524 - 46 has its top at 20.
    EXPECT_EQ(view->closeButton()->geometry(), QRect(25, 20, 50, 26)) << "y-up (25, h - 46)";

    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(popover->isVisible());
    // Done hides the window and sets the direction back to Below.
    EXPECT_EQ(view->direction(), G::Below);
}

} // namespace
