/*
 * Tests the slide control against an in-memory defaults store that each test gets fresh and loses
 * on teardown. A slide built alone shows the stored mode without writing it back. A full page,
 * with a fake preview surface in place of a real one, pushes its view mode into the store and into
 * the slide's knob. Mouse clicks on the track and drags of the knob are driven through QTest to
 * check when the mode changes.
 */
#include "editor/navbar/QJSlide.h"
#include "editor/navbar/QJSlideTab.h"

#include "../QJFakePreviewSurface.h"
#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJCairnsKitPlugin.h"

#include <QPropertyAnimation>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class QJSlideTest : public testing::Test
{
protected:
    // A fresh in-memory store per test means no stored mode leaks from one test into the next.
    void SetUp() override { QJUserDefaults::setStandard(QJUserDefaults::makeInMemory()); }
    void TearDown() override
    {
        // Clears the page-views factory so a later test does not pick up the fake preview surface.
        QJPageViews::setFactory(nullptr);
        QJUserDefaults::setStandard(nullptr);
    }

    static void storeMode(int mode)
    {
        QJUserDefaults::standard().setObject(QStringLiteral("cairnsEditViewMode"), mode);
    }
    static int storedMode()
    {
        return int(QJUserDefaults::standard().integerForKey(QStringLiteral("cairnsEditViewMode")));
    }
    // The knob where its slide ends.
    static QPointF settledKnob(QJSlide &slide)
    {
        // Jumping the running animation to its end puts the knob at its target at once, so the
        // test need not wait on timers; with no animation the current origin is returned.
        if (auto *animation = slide.findChild<QPropertyAnimation *>())
            animation->setCurrentTime(animation->duration());
        return slide.tab()->origin();
    }
};

TEST_F(QJSlideTest, ConstructionShowsTheStoredModeWithoutApplyingIt)
{
    QJSlide fresh;
    // With nothing stored the slide reads mode 2 and puts the knob at 40, and building it stores
    // nothing.
    EXPECT_EQ(fresh.index(), 2u) << "no stored mode";
    EXPECT_EQ(fresh.tab()->origin(), QPointF(40, 1));
    EXPECT_FALSE(QJUserDefaults::standard().objectForKey(QStringLiteral("cairnsEditViewMode")).isValid());

    storeMode(3);
    QJSlide third;
    EXPECT_EQ(third.tab()->origin(), QPointF(80, 1));

    // An out-of-range mode shows the knob at the left and is passed on as read.
    storeMode(5);
    QJSlide odd;
    EXPECT_EQ(odd.index(), 5u);
    EXPECT_EQ(odd.tab()->origin(), QPointF(0, 1));
}

TEST_F(QJSlideTest, ChoosingAModeStoresItThroughThePage)
{
    storeMode(5);
    // Page views get a fake preview surface, so the page can load its nib without a real one.
    QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJFakePreviewSurface(parent); });
    auto page = QJCairnsKitPlugin::make();
    page->loadNib();
    EXPECT_EQ(page->viewMode(), 5u) << "the stored mode shows from the start";
    QJSlide *slide = static_cast<QJCairnsKitPluginViews *>(page->views())->viewModeSlide();
    ASSERT_NE(slide, nullptr);

    page->setViewMode(3);
    EXPECT_EQ(storedMode(), 3);
    EXPECT_EQ(settledKnob(*slide), QPointF(80, 1));
    // The page turns 0 into 1 before storing it and moving the knob.
    page->setViewMode(0);
    EXPECT_EQ(page->viewMode(), 1u) << "0 becomes 1";
    EXPECT_EQ(storedMode(), 1);
    EXPECT_EQ(settledKnob(*slide), QPointF(0, 1));
    // The slide's own action stores 3 here, although the page last set 1.
    slide->doVentViewMode();
    EXPECT_EQ(storedMode(), 3);
}

TEST_F(QJSlideTest, TrackClicksAndKnobDrags)
{
    QJSlide slide;
    slide.show();
    const struct
    {
        int x;
        uint mode;
    } clicks[] = {{39, 1}, {40, 2}, {79, 2}, {80, 3}};
    for (const auto &click : clicks) {
        QTest::mouseClick(&slide, Qt::LeftButton, {}, QPoint(click.x, 13));
        EXPECT_EQ(slide.index(), click.mode) << click.x;
    }

    // From mode 3 (x 80): dragged far left stops at 0, far right at 80.
    QJSlideTab *knob = slide.tab();
    settledKnob(slide);
    // Press and move points are relative to the knob, so the knob follows the pointer's offset
    // from x 20.
    QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(knob->isDown());
    QTest::mouseMove(knob, QPoint(-200, 12));
    EXPECT_EQ(knob->origin(), QPointF(0, 1));
    EXPECT_EQ(slide.index(), 3u) << "the mode waits for the release";
    QTest::mouseMove(knob, QPoint(20 + 200 - 80, 12)); // knob-relative: it now stands at 0
    EXPECT_EQ(knob->origin(), QPointF(80, 1));
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(slide.index(), 3u);

    // Releases at 20 and at 60 both choose mode 2.
    for (int releaseX : {20, 60}) {
        settledKnob(slide);
        const QPoint grip(10, 12);
        QTest::mousePress(knob, Qt::LeftButton, {}, grip);
        // The move offset is releaseX minus the knob's current x, taken before moving, so the
        // knob's origin lands exactly at releaseX.
        QTest::mouseMove(knob, grip + QPoint(releaseX - int(knob->origin().x()), 0));
        ASSERT_EQ(knob->origin().x(), releaseX);
        QTest::mouseRelease(knob, Qt::LeftButton, {}, grip + QPoint(releaseX - int(knob->origin().x()), 0));
        EXPECT_FALSE(knob->isDown());
        EXPECT_EQ(slide.index(), 2u) << releaseX;
        // After the release the knob animates to mode 2's place at 40.
        EXPECT_EQ(settledKnob(slide), QPointF(40, 1));
    }
}

} // namespace
