/*
 * Tests the popover's pure geometry in y-up coordinates: where the content goes for each direction
 * around a target, the insets between content and frame, how the height is limited by the visible
 * screen, how moves and resizes are held near it, where a press counts as a resize, and placement
 * under a button. Cases with and without a screen show which limits apply only when a screen is
 * known.
 */
#include "editor/popover/QJPopoverGeometry.h"

#include <gtest/gtest.h>

namespace {

using G = QJPopoverGeometry;

TEST(QJPopoverGeometry, ContentRectanglesAroundATargetInEveryDirection)
{
    const QSizeF size(289, 450);
    const QRectF target(100, 500, 30, 20);
    // Below puts the content, centred on the target, 20 plus 48 under the target's bottom: x 100 +
    // 15 - 144.5 = -29.5, y 500 - 20 - 450 - 48 = -18; Above starts at the target's top, 520.
    const struct
    {
        int direction;
        QPointF origin;
    } cases[] = {
        {G::Below, {100 + 15 - 144.5, 500 - 20 - 450 - 48}},
        {G::Above, {100 + 15 - 144.5, 520}},
        {G::RightOf, {100 + 30 + 23, 500 - 20 - 450 + 75}},
        {G::LeftOf, {100 - 289 - 23, 500 - 20 - 450 + 125}},
        {G::Detached, {-29.5, -18}}, // any other value places it below
        {-1, {-29.5, -18}},
    };
    for (const auto &c : cases) {
        const QRectF content = G::popoverRectForSize(size, target, c.direction);
        EXPECT_EQ(content, QRectF(c.origin, size)) << "direction " << c.direction;
    }
    // The frame grows by 26 on the left and bottom and by 48 at the top: -29.5 - 26 = -55.5, -18 -
    // 26 = -44, 289 + 52 = 341, 450 + 74 = 524.
    EXPECT_EQ(G::frameRectForContentRect(G::popoverRectForSize(size, target, G::Below)),
              QRectF(-55.5, -44, 341, 524));
}

TEST(QJPopoverGeometry, TheInsetsAndTheirInverse)
{
    const QRectF frame(10, 20, 341, 524);
    const QRectF content = G::contentRectForFrameRect(frame);
    EXPECT_EQ(content, QRectF(36, 46, 289, 450)) << "26 to the sides and bottom, 48 under the title";
    EXPECT_EQ(G::frameRectForContentRect(content), frame);
    const QRectF other(-3.5, 7, 100, 80);
    // The two conversions undo each other for any rectangle, fractional origins included.
    EXPECT_EQ(G::contentRectForFrameRect(G::frameRectForContentRect(other)), other);
}

TEST(QJPopoverGeometry, CheckHeightKeepsTheTopWithinTheScreen)
{
    const QRectF tall(0, 0, 1920, 2000);
    const QRectF screen900(0, 0, 1280, 900);
    const struct
    {
        const char *name;
        QRectF frame;
        std::optional<QRectF> screen;
        QRectF expected;
    } cases[] = {
        {"short frame raised, top kept", {0, 100, 300, 300}, tall, {0, 50, 300, 350}},
        {"tall frame cut, top kept", {0, 0, 300, 1900}, tall, {0, 400, 300, 1500}},
        {"at most the visible height less 150", {0, 0, 300, 880}, screen900, {0, 130, 300, 750}},
        {"top above the screen moves down", {40, 500, 300, 600}, screen900, {40, 300, 300, 600}},
        {"bottom 200 below, 600 visible", {0, -200, 300, 800}, tall, {0, 0, 300, 600}},
        {"bottom below, 300 visible: still overhangs", {0, -200, 300, 500}, tall, {0, -50, 300, 350}},
        {"no screen raises to 500", {0, 100, 300, 400}, std::nullopt, {0, 0, 300, 500}},
        {"no screen leaves 800", {0, 100, 300, 800}, std::nullopt, {0, 100, 300, 800}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(G::checkHeight(c.frame, c.screen), c.expected) << c.name;
}

TEST(QJPopoverGeometry, MovesFollowTheMouseButStayNearTheScreen)
{
    // The requested frame keeps its position except where its top would pass 15 over the visible
    // top or its bottom 15 under the visible bottom.
    const QRectF screen(0, 40, 1280, 960); // visible 40..1000, slack to 25..1015
    const QRectF down(100, 300, 341, 524);
    const struct
    {
        const char *name;
        QRectF requested;
        std::optional<QRectF> screen;
        QRectF expected;
    } cases[] = {
        {"free", {150, 250, 341, 524}, screen, {150, 250, 341, 524}},
        {"held at the top plus 15", {100, 600, 341, 524}, screen, {100, 1015 - 524, 341, 524}},
        {"held at the bottom less 15", {-900, -400, 341, 524}, screen, {-900, 25, 341, 524}},
        {"no screen: not held", {100, 5000, 341, 524}, std::nullopt, {100, 5000, 341, 524}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(G::restrictedMoveFrameFromFrame(c.requested, down, c.screen), c.expected) << c.name;
    // The drag's own frame size stands; a short one comes out 350 high.
    EXPECT_EQ(G::restrictedMoveFrameFromFrame({0, 100, 10, 10}, {0, 100, 341, 200}, screen),
              QRectF(0, 300 - 350, 341, 350));
}

TEST(QJPopoverGeometry, ResizesKeepTheTopEdge)
{
    const QRectF screen(0, 40, 1280, 960);
    const QRectF down(100, 300, 341, 524); // top 824
    // Each resize keeps the top of the start frame, 300 + 524 = 824, and takes only the height
    // from the requested frame.
    const auto resized = [&](qreal height, const std::optional<QRectF> &on = QRectF(0, 40, 1280, 960)) {
        return G::restrictedResizeFrameFromFrame(QRectF(0, 0, 10, height), down, on);
    };
    EXPECT_EQ(resized(700), QRectF(100, 124, 341, 700)) << "taller, top fixed; x and width from the drag";
    EXPECT_EQ(resized(100), QRectF(100, 474, 341, 350)) << "never under 350";
    // The bottom may reach 25, 15 under the visible bottom at 40, so 824 - 25 = 799 is the
    // tallest.
    EXPECT_EQ(resized(2000), QRectF(100, 25, 341, 799)) << "down to 15 below the visible bottom";
    EXPECT_EQ(G::restrictedResizeFrameFromFrame({0, 0, 10, 400}, {0, -100, 341, 400}, screen),
              QRectF(0, 25, 341, 275)) << "only 275 available: shorter than 350";
    EXPECT_EQ(G::restrictedResizeFrameFromFrame({0, 0, 10, 400}, {0, 0, 341, 10}, screen),
              QRectF(0, 9, 341, 1)) << "nothing available: 1 high";
    EXPECT_EQ(resized(5000, std::nullopt), QRectF(100, 824 - 5000, 341, 5000));
}

TEST(QJPopoverGeometry, PressesNearTheBottomResize)
{
    // A press counts as a resize only below 40, measured from the frame's bottom.
    EXPECT_TRUE(G::pressResizes(39));
    EXPECT_FALSE(G::pressResizes(40));
}

TEST(QJPopoverGeometry, PlacedCentredUnderAButtonInSinglePrecision)
{
    // The popover is centred on the button, 120 - 341/2, and its top sits 35 under the button's
    // middle, 700 + 15 = 715.
    EXPECT_EQ(G::originUnderButton({100, 700, 40, 30}, {341, 524}), QPointF(120 - 170.5, 715 - 524 - 35));
    const QPointF odd = G::originUnderButton({0.1, 0, 0, 0}, {0, 0});
    // The origin passes through single precision, so 0.1 comes back as the float nearest to it.
    EXPECT_EQ(odd.x(), qreal(0.1f));
}

} // namespace
