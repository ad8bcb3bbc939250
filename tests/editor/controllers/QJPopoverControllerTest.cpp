/*
 * Tests the sizing and contents of the library popovers. heightForListHeight and
 * withHeightFixedPosition are checked as plain functions. The LibraryPopovers fixture then writes
 * four blocks in two groups, plus a template, into a framework folder, using in-memory user
 * defaults and a manually driven scheduler. The main test builds each popover controller and
 * checks its library type, the scroll area around its list, and its initial height, including the
 * cap on a long list.
 */
#include "editor/controllers/QJMediaPopoverController.h"
#include "editor/controllers/QJPopoverController.h"
#include "editor/controllers/QJTemplatesPopoverController.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/popover/QJPopoverGeometry.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJUserDefaults.h"
#include "kit/library/QJLibraryFixture.h"

#include <QScrollArea>

namespace {

TEST(PopoverHeight, TheListHeightPlusItsChromeWithinBounds)
{
    // The pairs give list height plus 191, clamped to 350 through 1500. So 159 gives 350, 160
    // gives 351, 1309 gives 1500, and no list gives the minimum.
    const QList<std::pair<std::optional<float>, float>> cases{
        {100.f, 350.f}, {159.f, 350.f}, {160.f, 351.f}, {1000.f, 1191.f}, {1309.f, 1500.f}, {2000.f, 1500.f},
        {std::nullopt, 350.f},
    };
    for (const auto &[list, expected] : cases)
        EXPECT_EQ(QJPopoverController::heightForListHeight(list), expected) << list.value_or(-1);
    // The window takes that height with its top edge kept (y-up: the origin moves down).
    EXPECT_EQ(QJPopoverGeometry::withHeightFixedPosition(QRectF(10, 500, 301, 450), 600), QRectF(10, 350, 301, 600));
    EXPECT_EQ(QJPopoverGeometry::withHeightFixedPosition(QRectF(10, 500, 301, 450), 350), QRectF(10, 600, 301, 350));
}

class LibraryPopovers : public QJLibraryFixture
{
protected:
    void SetUp() override
    {
        QJLibraryFixture::SetUp();
        QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
        // Blocks 0 to 2 go in group Text and block 3 in Layout, which yields the two groups
        // counted below.
        for (int i = 0; i < 4; ++i)
            writeBlock(frameworkFolder(), QStringLiteral("Block%1").arg(i), QStringLiteral("org.example.b%1").arg(i),
                       {{"group", i < 3 ? "Text" : "Layout"}});
        writeBlock(frameworkFolder(), "Page", "org.example.page", {{"type", "template"}});
    }
    void TearDown() override
    {
        // Runs whatever the test left on the main queue before the defaults and the library
        // fixture are torn down.
        scheduler->runMainQueue();
        QJUserDefaults::setStandard(nullptr);
        QJLibraryFixture::TearDown();
    }

    QJManualSchedulerScope scheduler;
};

TEST_F(LibraryPopovers, EachControllerLoadsTheFormFillsItsLibraryAndSizesFromTheList)
{
    const auto blocks = QJViewController::create<QJPopoverController>(nullptr, QRect(0, 0, 301, 450));
    ASSERT_TRUE(blocks);
    ASSERT_TRUE(blocks->libController());
    ASSERT_TRUE(blocks->flexView());
    EXPECT_EQ(blocks->libController()->libType(), "cairn");
    // The form: the list in a scroll area that never scrolls sideways.
    auto *area = blocks->view()->findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->widget(), blocks->flexView());
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Two groups of one-column tiles: 23 + 3 x 58, then 23 + 58, and 1.
    ASSERT_EQ(blocks->flexView()->groups().size(), 2u);
    EXPECT_EQ(blocks->flexView()->height(), 197 + 81 + 1);
    // 279 + 191 = 470, inside the bounds, so no clamp applies.
    EXPECT_EQ(blocks->initialHeight(), 279.f + 191);

    const auto templates = QJViewController::create<QJTemplatesPopoverController>(nullptr, QRect());
    EXPECT_EQ(templates->libController()->libType(), "template");
    EXPECT_EQ(templates->libController()->arrangedObjects().size(), 1);
    const auto media = QJViewController::create<QJMediaPopoverController>(nullptr, QRect());
    EXPECT_EQ(media->libController()->libType(), "media");

    // A long list is capped.
    for (int i = 0; i < 20; ++i)
        writeBlock(frameworkFolder(), QStringLiteral("More%1").arg(i), QStringLiteral("org.example.m%1").arg(i));
    // Clears the filtered paths that LibController keeps before the next controller is built from
    // the enlarged folder.
    LibController::clearFilteredPaths();
    const auto longer = QJViewController::create<QJPopoverController>(nullptr, QRect());
    // A list over 1309 pushes list plus 191 past 1500, so the cap applies.
    EXPECT_GT(longer->flexView()->height(), 1309);
    EXPECT_EQ(longer->initialHeight(), 1500.f);
}

} // namespace
