#include "QJPicturePage.h"

#include "editor/controllers/QJLibraryPopovers.h"
#include "editor/controllers/QJSaveCairnSheet.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/toolbar/QJToolbarView.h"
#include "host/RWDocument.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QColor stone(200, 120, 20);

// The tile of the popover's list with that title; none when it is not listed.
QJSliceViewController *tileTitled(QJPopoverWindow *popover, const QString &title)
{
    auto *list = popover ? popover->findChild<QJFlexView *>() : nullptr;
    if (!list)
        return nullptr;
    for (const auto &group : list->groups()) {
        for (const auto &item : group->packViewController()->items()) {
            auto *tile = static_cast<QJSliceViewController *>(item.get());
            if (tile->slice() && tile->slice()->title() == title)
                return tile;
        }
    }
    return nullptr;
}

// Once the save sheet runs, types the title and subtitle as a user does and
// presses Save.
void fillTheSheetWhenShown(const QString &title, const QString &subtitle)
{
    QTimer::singleShot(0, [title, subtitle] {
        QJSaveCairnSheet *sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (sheet = qobject_cast<QJSaveCairnSheet *>(QApplication::activeModalWidget())) != nullptr; },
            10000);
        if (!sheet)
            return;
        auto *titleField = sheet->findChild<QLineEdit *>(QStringLiteral("saveTitleTextField"));
        auto *subtitleField = sheet->findChild<QLineEdit *>(QStringLiteral("saveSubtitleTextField"));
        // Save stays off until both are typed: the empty fields say so.
        EXPECT_EQ(titleField->placeholderText(), QStringLiteral("Required"));
        EXPECT_EQ(subtitleField->placeholderText(), QStringLiteral("Required"));
        QTest::keyClicks(titleField, title);
        QTest::keyClicks(subtitleField, subtitle);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    });
}

// The drag of a library tile dropped on the preview at the point.
bool drop(QWidget *overlay, const QMimeData &data, QPointF point)
{
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(overlay, &enter);
    QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(overlay, &move);
    QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(overlay, &dropped);
    return dropped.isAccepted();
}

// The image block saved from the toolbar becomes a user block: the alert
// says so, the blocks popover lists it at once, and its tile dropped on the
// page adds a copy whose image element holds the picture in the page's own
// store, which the preview shows.
TEST(QJUserBlockDisplayTest, ASavedBlockIsListedInTheBlocksPopoverAndDropsWithItsPicture)
{
    QJPicturePage page(stone, QSize(120, 90));
    QJDisplayPage &shown = page.shown;
    auto document = std::make_shared<RWDocument>();
    shown.page->setDocument(document);
    const auto block = shown.root->firstChild();
    ASSERT_TRUE(page.image);

    auto *blocksButton = shown.window->findChild<QAbstractButton *>(QStringLiteral("cairnsPopoverButton"));
    ASSERT_NE(blocksButton, nullptr);
    QTest::mouseClick(blocksButton, Qt::LeftButton);
    QJPopoverWindow *popover = QJLibraryPopovers::existingPopoverWindow(QJLibraryPopovers::Cairns);
    ASSERT_NE(popover, nullptr);
    ASSERT_EQ(tileTitled(popover, QStringLiteral("Amber Stone")), nullptr);

    auto *toolbar = shown.window->findChild<QJToolbarView *>(QStringLiteral("toolbarView"));
    ASSERT_NE(toolbar, nullptr);
    QAbstractButton *save = toolbar->button(QStringLiteral("saveButton"));
    shown.controller->setSelection(block);
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled() && save->isVisible(); }, 5000));
    fillTheSheetWhenShown(QStringLiteral("Amber Stone"), QStringLiteral("A picture"));
    QTest::mouseClick(save, Qt::LeftButton);

    QMessageBox *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (alert = shown.window->window()->findChild<QMessageBox *>(QStringLiteral("cairnSavedAlert"))); },
        5000));
    EXPECT_EQ(alert->text(), QStringLiteral("Cairn Saved"));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("Amber Stone"))) << alert->informativeText().toStdString();
    alert->close();

    QJSliceViewController *tile = tileTitled(popover, QStringLiteral("Amber Stone"));
    ASSERT_NE(tile, nullptr) << "the blocks popover does not list the saved block";
    EXPECT_TRUE(tile->slice()->isUserCairn());
    const QString bundle = tile->slice()->path();

    auto drag = tile->makeDrag();
    ASSERT_TRUE(drag);
    const QRect first = page.box(block);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(drop(shown.webView->controlView(), *drag->mimeData(), QPointF(first.left() + 2, first.top() + 5)));
    const auto added = shown.root->firstChild();
    ASSERT_NE(added, block);
    EXPECT_EQ(shown.controller->selection(), added);
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(added->firstChild());
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->imageName().isEmpty());
    const QUrl stored = page.store->urlForFilename(image->imageName());
    ASSERT_TRUE(stored.isLocalFile()) << stored.toString().toStdString();
    EXPECT_TRUE(stored.toLocalFile().startsWith(page.sandwich->url().toLocalFile())) << stored.toString().toStdString();
    const QImage picture(stored.toLocalFile());
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(isColour(picture.pixel(10, 10), stone));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect box = page.box(image);
            return !box.isEmpty() && QJPicturePage::countColour(shown.screenshot(), box, stone) > 1000;
        },
        10000))
        << "the preview does not show the dropped block's picture";

    // The drag is the tile's child, which goes with the popovers.
    drag.reset();
    QJLibraryPopovers::releaseAll();
    document->undoManager().removeAllActions();
    QDir(bundle).removeRecursively();
}

} // namespace
