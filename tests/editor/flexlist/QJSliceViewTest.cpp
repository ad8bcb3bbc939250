/*
 * Tests the media library's tile list. A fixture puts a text field and a flex view in one window,
 * wires the library controller to the view's list through a delegate, and fills the list by
 * writing pictures to disk and handing their URLs to the library. Posted work runs only when a
 * test drains the manual scheduler's background or main queue. So each test steps those queues by
 * hand and checks the list before and after the posted work. The tests cover selection by click,
 * off-thread icon decoding, update badges, view-mode layout and drags.
 */
#include "editor/QJPasteboardTypes.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJLibraryListDelegate.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceView.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "editor/flexlist/QJViewAnimation.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJUserDefaults.h"
#include "kit/library/QJLibraryFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <thread>

namespace {

// The media library's list shown in a list view, beside a text field that
// holds the keyboard focus.
class LibraryTiles : public QJLibraryFixture
{
protected:
    void SetUp() override
    {
        QJLibraryFixture::SetUp();
        // Each test gets a fresh in-memory defaults store; TearDown sets the standard store back
        // to null once the test is done.
        QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
        // No layout: the list keeps the height of its content, as in its
        // scroll area.
        window.resize(400, 1000);
        field->setParent(&window);
        field->setGeometry(0, 0, 200, 24);
        view->setParent(&window);
        view->setGeometry(0, 30, QJFlexView::listWidth, 1);
        view->setDelegate(delegate);
        // The library fills the view's inner list view, not the flex view itself; the type set
        // next picks the library list it shows.
        library->setFlexView(view->listView());
        library->setLibType("media");
    }
    void TearDown() override
    {
        // The view is deleted before the queues are drained, so posted work for its tiles runs
        // after they are gone; the QPointer reads null once a test has already deleted the view,
        // and deleting null does nothing.
        delete view.data();
        scheduler->runBackground();
        scheduler->runMainQueue();
        QJUserDefaults::setStandard(nullptr);
        QJLibraryFixture::TearDown();
    }

    // Pictures of these sizes, as the page's images of the media list.
    void showPictures(const QList<QSize> &sizes)
    {
        QList<QUrl> files;
        for (int i = 0; i < sizes.size(); ++i) {
            // Each size becomes a dark-green PNG named picture<i>.png in the fixture's extra
            // folder.
            QImage image(sizes[i], QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            const QString path = extraFolder() + QStringLiteral("/picture%1.png").arg(i);
            EXPECT_TRUE(image.save(path));
            files << QUrl::fromLocalFile(path);
        }
        library->setImages(files);
        // The tiles built from these images are in the list once this main-queue pass has run.
        scheduler->runMainQueue();
    }

    QList<QJSliceViewController *> tiles() const
    {
        // Flattens every group's pack items in order, so index i is the i-th tile across all
        // groups; each item is cast to a slice controller.
        QList<QJSliceViewController *> list;
        for (const auto &group : view->groups()) {
            for (const auto &item : group->packViewController()->items())
                list << static_cast<QJSliceViewController *>(item.get());
        }
        return list;
    }
    QList<bool> selection() const
    {
        // The selected flag of each tile, in the order tiles() returns them.
        QList<bool> states;
        for (QJSliceViewController *tile : tiles())
            states << tile->sliceView()->isSelected();
        return states;
    }

    // As the window system delivers it, so that the application gives the
    // focus the way a real click does.
    static void press(QWidget *widget, QPoint point)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    }

    // Declared first, so it is constructed before and destroyed after the widgets and controllers
    // below.
    QJManualSchedulerScope scheduler;
    QWidget window;
    // SetUp reparents the field to window, so window's destruction deletes it.
    QLineEdit *field = new QLineEdit;
    // Held through a QPointer because a test body may delete the view before TearDown does.
    QPointer<QJFlexView> view = new QJFlexView;
    std::shared_ptr<QJSlicesController> library = std::make_shared<QJSlicesController>();
    std::shared_ptr<QJLibraryListDelegate> delegate = std::make_shared<QJLibraryListDelegate>(library);
};

TEST_F(LibraryTiles, AClickRecoloursTheTileAtOnceWithoutTakingTheFocus)
{
    showPictures({{8, 8}, {8, 8}, {8, 8}});
    window.show();
    field->setFocus();
    ASSERT_EQ(window.focusWidget(), field);
    // Filling the list selects its first tile.
    ASSERT_EQ(selection(), (QList<bool>{true, false, false}));
    // Counts selection-change notifications from here on, after the fill has already selected the
    // first tile.
    int notifications = 0;
    const auto token = QJNotificationCenter::defaultCenter().addObserver(
        LibController::selectionChangedNotification(), nullptr, [&](const QJNotification &) { ++notifications; });

    QJSliceView *second = tiles()[1]->sliceView();
    // A press inside the second tile moves the selection, posts one notification and leaves the
    // focus on the field.
    press(second, QPoint(100, 20));
    EXPECT_EQ(selection(), (QList<bool>{false, true, false}));
    EXPECT_EQ(library->firstSelectedObject(), tiles()[1]->slice());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(window.focusWidget(), field);
    // The same pixel is read in the newly selected tile and in the first, now deselected, tile to
    // compare their colours.
    EXPECT_EQ(second->grab().toImage().pixelColor(57, 2), QColor(100, 162, 220));
    EXPECT_EQ(tiles()[0]->sliceView()->grab().toImage().pixelColor(57, 2), QColor(230, 230, 230));

    // The selected tile again: nothing changes in the list.
    press(second, QPoint(10, 10));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(selection(), (QList<bool>{false, true, false}));
}

TEST_F(LibraryTiles, IconsAreDecodedOffTheMainThreadAndDroppedWithTheirTile)
{
    // Background work is held until runBackground, so the test sees the tile before its icon is
    // decoded.
    scheduler->deferBackground(true);
    showPictures({{400, 200}, {20, 20}});
    ASSERT_EQ(tiles().size(), 2);
    EXPECT_FALSE(tiles()[0]->sliceView()->hasIcon());
    // Decoding done on the background queue is not applied yet; the icon reaches the tile only
    // with the main-queue pass.
    scheduler->runBackground();
    EXPECT_FALSE(tiles()[0]->sliceView()->hasIcon());
    scheduler->runMainQueue();
    EXPECT_TRUE(tiles()[0]->sliceView()->hasIcon());
    EXPECT_TRUE(tiles()[1]->sliceView()->hasIcon());

    // Tiles gone before their icons: the icons are dropped.
    library->clear();
    library->update();
    scheduler->runMainQueue();
    ASSERT_EQ(tiles().size(), 2);
    // The view is deleted while background work for the rebuilt tiles is still pending, then both
    // queues run; the test has no further checks, so it passes as long as that work finishes.
    delete view.data();
    scheduler->runBackground();
    scheduler->runMainQueue();
}

TEST_F(LibraryTiles, AnUpdateMarkShowsWithoutRebuildingTheList)
{
    showPictures({{8, 8}});
    QJSliceViewController *tile = tiles()[0];
    EXPECT_FALSE(tile->sliceView()->isBadgeShown());
    // Update checks mark items on background threads.
    std::thread([item = tile->slice()] { item->setNeedsUpdate(true); }).join();
    EXPECT_FALSE(tile->sliceView()->isBadgeShown());
    scheduler->runMainQueue();
    // The same controller is still the first tile, so the badge appeared without a rebuild.
    EXPECT_EQ(tiles()[0], tile);
    EXPECT_TRUE(tile->sliceView()->isBadgeShown());
    // Clearing the flag hides the badge after the next main-queue pass.
    tile->slice()->setNeedsUpdate(false);
    scheduler->runMainQueue();
    EXPECT_FALSE(tile->sliceView()->isBadgeShown());
}

TEST_F(LibraryTiles, TheViewModeLaysTheTilesOutInItsColumns)
{
    showPictures({{8, 8}, {8, 8}, {8, 8}, {8, 8}});
    // Reads each tile's target frame from QJViewAnimation rather than its current geometry.
    const auto frames = [&] {
        QList<QRect> list;
        for (QJSliceViewController *tile : tiles())
            list << QJViewAnimation::frame(tile->view());
        return list;
    };
    // The change of mode animates: the tiles are read where they are going.
    EXPECT_EQ(frames(), (QList<QRect>{{0, 0, 289, 58}, {0, 58, 289, 58}, {0, 116, 289, 58}, {0, 174, 289, 58}}));
    library->setViewMode(1);
    // Mode 1 puts three 95 by 75 tiles in a row, so the fourth wraps to x 0, y 75.
    EXPECT_EQ(frames(), (QList<QRect>{{0, 0, 95, 75}, {95, 0, 95, 75}, {190, 0, 95, 75}, {0, 75, 95, 75}}));
    EXPECT_FALSE(tiles()[0]->sliceView()->sliceLayout().subtitleShown);
    // The 150 matches the two 75-high rows the four tiles fill in this mode.
    EXPECT_EQ(view->groupForIndex(0)->listItemHeight(), 23 + 150);
    library->setViewMode(2);
    // In mode 2 the fourth tile stays in the first row, at x 213 with width 71.
    EXPECT_EQ(frames()[3], QRect(213, 0, 71, 58));
    EXPECT_FALSE(tiles()[0]->sliceView()->sliceLayout().titleShown);
}

TEST_F(LibraryTiles, ADragCarriesTheItemUnderItsTypeWithAFadedPicture)
{
    showPictures({{116, 58}});
    QJSliceViewController *tile = tiles()[0];
    // The 116 by 58 picture is shown at half size, 58 by 29, with the hot spot at its centre, (29,
    // 14).
    const auto drag = tile->makeDrag();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->pixmap().size(), QSize(58, 29));
    EXPECT_EQ(drag->hotSpot(), QPoint(29, 14));
    const QMimeData *data = drag->mimeData();
    // The mime data holds exactly one format, the media drag type, whose bytes are a keyed archive
    // of the slice's path.
    ASSERT_EQ(data->formats(), QStringList{QJPasteboardTypes::QJCairnsMediaDragType});
    EXPECT_EQ(QJKeyedUnarchiver::unarchivedObject(data->data(QJPasteboardTypes::QJCairnsMediaDragType),
                                                  QJAcceptedClasses::propertyListValues())
                  .toString(),
              tile->slice()->path());

    // A picture that is gone drags without a picture.
    QFile::remove(tile->slice()->path());
    // With the file removed the drag still carries its data, but with a null pixmap.
    const auto bare = tile->makeDrag();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->pixmap().isNull());
    EXPECT_TRUE(bare->mimeData()->hasFormat(QJPasteboardTypes::QJCairnsMediaDragType));
}

} // namespace
