#include "editor/controllers/QJPopoverController.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceView.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "kit/library/QJSlicesController.h"

#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// How many pixels of the picture inside the rectangle have that colour.
int countColour(const QImage &picture, const QRect &rect, QColor colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) <= 2 && qAbs(pixel.green() - colour.green()) <= 2
                && qAbs(pixel.blue() - colour.blue()) <= 2)
                ++count;
        }
    }
    return count;
}

// The blocks library of the sample blocks in a window on the X server; a
// click on a tile shows it selected on the screen, in the selection blue,
// and the tile selected before it back in the list's grey.
TEST(QJLibraryListDisplayTest, AClickedTileShowsSelectedOnTheScreen)
{
    LibController::addItemsInFolder(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/blocks"));
    const auto popover = QJViewController::create<QJPopoverController>(nullptr, QRect(0, 0, 301, 450));
    ASSERT_TRUE(popover);
    QWidget *content = popover->view();
    content->resize(301, 450);
    content->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(content));

    QList<QJSliceView *> tiles;
    for (const auto &group : popover->flexView()->groups()) {
        for (const auto &item : group->packViewController()->items())
            tiles << static_cast<QJSliceViewController *>(item.get())->sliceView();
    }
    ASSERT_GE(tiles.size(), 2);
    QTest::mouseClick(tiles[1], Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));

    // The server shows the click some time after it: grab until the clicked
    // tile's colour is there.
    QImage screen;
    const auto onScreen = [&](QWidget *tile) {
        const QRect area(tile->mapTo(content, QPoint(0, 0)), tile->size());
        return area.intersected(QRect(QPoint(0, 0), screen.size()) & content->rect());
    };
    QRect second;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            screen = content->screen()->grabWindow(content->winId()).toImage();
            second = onScreen(tiles[1]);
            return !second.isEmpty()
                && countColour(screen, second, QColor(100, 162, 220)) > second.width() * second.height() / 3;
        },
        10000));
    const QRect first = onScreen(tiles[0]);
    ASSERT_FALSE(second.isEmpty());
    // Most of the tile is its background; the icon and the texts take the rest.
    EXPECT_GT(countColour(screen, second, QColor(100, 162, 220)), second.width() * second.height() / 3);
    EXPECT_EQ(countColour(screen, first, QColor(100, 162, 220)), 0);
    EXPECT_GT(countColour(screen, first, QColor(230, 230, 230)), first.width() * first.height() / 3);
}

} // namespace
