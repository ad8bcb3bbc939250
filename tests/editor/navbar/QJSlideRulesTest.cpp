/*
 * Tests the pure rules behind the three-position slide: which mode a click on the track or a knob
 * release at a given x chooses, which icon the knob shows there, where each mode places the knob,
 * how a stored mode is read back and how far the knob may travel. Each threshold is checked at its
 * exact value and just below it. The last test covers the navbar's separator geometry.
 */
#include "editor/navbar/QJNavbarView.h"
#include "editor/navbar/QJSlideRules.h"

#include <gtest/gtest.h>

namespace {

using R = QJSlideRules;

TEST(QJSlideRules, ModesAtEveryThreshold)
{
    // Clicks switch mode at 40 and 80, releases at 20 and just above 60, and the icon at 20 and
    // 60, so the rows at 20 and 60 are where click, release and icon disagree.
    const struct
    {
        qreal x;
        int trackClick, knobRelease;
        R::Icon icon;
    } cases[] = {
        {0, 1, 1, R::Left},
        {19.9, 1, 1, R::Left},
        {20, 1, 2, R::Middle}, // a release needs x < 20 for mode 1
        {39.9, 1, 2, R::Middle},
        {40, 2, 2, R::Middle},
        {59.9, 2, 2, R::Middle},
        {60, 2, 2, R::Right}, // the knob shows right while a release gives 2
        {60.1, 2, 3, R::Right},
        {79.9, 2, 3, R::Right},
        {80, 3, 3, R::Right},
        {119, 3, 3, R::Right},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(R::modeForTrackClick(c.x), c.trackClick) << c.x;
        EXPECT_EQ(R::modeForKnobRelease(c.x), c.knobRelease) << c.x;
        EXPECT_EQ(R::iconForKnobX(c.x), c.icon) << c.x;
    }
}

TEST(QJSlideRules, KnobPlacesAndLimits)
{
    EXPECT_EQ(R::knobOrigin(1), QPointF(0, 1));
    EXPECT_EQ(R::knobOrigin(2), QPointF(40, 1));
    EXPECT_EQ(R::knobOrigin(3), QPointF(80, 1));
    // knobOrigin is tested as a boolean, so it yields nothing for a mode outside 1 to 3.
    EXPECT_FALSE(R::knobOrigin(0));
    EXPECT_FALSE(R::knobOrigin(5)) << "the knob stays where it is";
    // A stored 0 reads as 1, while 5 passes through unchanged.
    EXPECT_EQ(R::storedIndex(0), 1);
    EXPECT_EQ(R::storedIndex(5), 5);
    // The knob's x is kept within 0 to 80, the origins of modes 1 and 3.
    EXPECT_EQ(R::clampKnobX(-30), 0);
    EXPECT_EQ(R::clampKnobX(45), 45);
    EXPECT_EQ(R::clampKnobX(130), 80);
}

TEST(QJNavbarView, SeparatorsOnlyOnABarWiderThan815)
{
    EXPECT_TRUE(QJNavbarView::separatorBands(815, 40).isEmpty());
    EXPECT_TRUE(QJNavbarView::separatorLines(815, 40).isEmpty());
    // Each band is 3 wide and full height, and each line sits 1 inside its band, 1 wide and 1
    // shorter; the band at 525 comes first.
    EXPECT_EQ(QJNavbarView::separatorBands(816, 40), (QList<QRectF>{{525, 0, 3, 40}, {289, 0, 3, 40}}));
    EXPECT_EQ(QJNavbarView::separatorLines(816, 40), (QList<QRectF>{{526, 0, 1, 39}, {290, 0, 1, 39}}));
}

} // namespace
