#include "QJDisplayPage.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJPopoverController.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "editor/views/QJDragData.h"
#include "editor/views/QJNodeDragData.h"
#include "nodes/QJNodeImage.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

namespace T = QJPasteboardTypes;

// Panels of the sample blocks, one of each colour, each 150 pixels high: red
// above blue unless told; after the page's own blocks when given one.
std::shared_ptr<QJTopNode> colouredPage(const QList<QColor> &colours = {QColor(220, 0, 0), QColor(0, 0, 220)},
                                        std::shared_ptr<QJTopNode> root = nullptr)
{
    QJDisplayPage::samplePage(QStringLiteral("home"));
    if (!root)
        root = QJNode::make<QJTopNode>();
    for (const QColor &colour : colours) {
        auto panel = QJNode::nodeWithSliceUid(QStringLiteral("org.example.cairns.panel"));
        EXPECT_NE(panel, nullptr);
        if (!panel)
            continue;
        panel->populateTemplate();
        panel->setUid(colour.name());
        panel->setBackgroundMode(1);
        panel->setBackgroundColor(colour);
        panel->setValueForKeyPath(150, QStringLiteral("custom.minHeight"));
        root->addNode(panel);
    }
    return root;
}

class DropDisplay
{
public:
    explicit DropDisplay(const std::shared_ptr<QJTopNode> &root = colouredPage()) : shown(root) {}

    QJWebControlView &overlay() { return *shown.webView->controlView(); }
    QRectF box(const std::shared_ptr<QJNode> &node) const
    {
        const auto element = shown.webView->layoutMirror().element(node->mezElementId());
        return element ? element->box : QRectF();
    }
    // The overlay's point (its coordinates are the document's).
    void send(QEvent::Type type, QMimeData &data, QPointF point, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        if (type == QEvent::DragEnter) {
            QDragEnterEvent event(point.toPoint(), actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&overlay(), &event);
        } else if (type == QEvent::DragMove) {
            QDragMoveEvent event(point.toPoint(), actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&overlay(), &event);
            lastAccepted = event.isAccepted();
        } else {
            QDropEvent event(point, actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&overlay(), &event);
            lastAccepted = event.isAccepted();
        }
    }
    void dragTo(QMimeData &data, QPointF point)
    {
        send(QEvent::DragEnter, data, point);
        send(QEvent::DragMove, data, point);
    }
    // Whether the node's block lies wholly in the part of the page shown.
    bool inView(const std::shared_ptr<QJNode> &node) const
    {
        const QJLayoutMirror &mirror = shown.webView->layoutMirror();
        const QRectF shownBox = box(node);
        const double top = mirror.scrollPosition().y();
        return !shownBox.isEmpty() && shownBox.top() >= top
            && shownBox.bottom() <= top + mirror.viewportSize().height();
    }
    // The preview once it shows what the test waits for: the engine paints
    // some time after the mirror reports.
    QImage settledScreenshot(const std::function<bool(const QImage &)> &shows)
    {
        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shot = shown.screenshot();
                return shows(shot);
            },
            10000));
        return shot;
    }
    // The first row, down the middle column, of each colour.
    int firstRowOf(const QImage &shot, QColor colour) const
    {
        const qreal ratio = shot.devicePixelRatio();
        for (int y = 0; y < shot.height(); ++y) {
            if (QJDisplayPage::isColour(shot.pixel(int(400 * ratio), y), colour))
                return int(y / ratio);
        }
        return -1;
    }

    QJDisplayPage shown;
    bool lastAccepted = false;
};

const QColor red(220, 0, 0);
const QColor blue(0, 0, 220);

TEST(QJDropDisplayTest, ABlockDraggedBelowItsSiblingMovesThere)
{
    DropDisplay page;
    const auto redBlock = page.shown.root->_children().at(0);
    const auto blueBlock = page.shown.root->_children().at(1);
    QImage before = page.settledScreenshot(
        [&](const QImage &shot) { return page.firstRowOf(shot, red) >= 0 && page.firstRowOf(shot, blue) >= 0; });
    ASSERT_GE(page.firstRowOf(before, red), 0);
    ASSERT_LT(page.firstRowOf(before, red), page.firstRowOf(before, blue));

    // The drag out's picture shows the block.
    const QPixmap picture = page.overlay().sliceImageOfNode(redBlock);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(QJDisplayPage::isColour(picture.toImage().pixel(picture.width() / 2, picture.height() / 2), red));

    QJNodeDragData data(&page.overlay());
    data.setData(T::CairnsNodeUidType, QJDragData::archivedDataWithString(redBlock->uid()));
    const QRectF target = page.box(blueBlock);
    // A margin point of the lower half of the blue block.
    const QPointF point(target.left() + 2, target.bottom() - 10);
    page.dragTo(data, point);
    EXPECT_TRUE(page.lastAccepted);
    page.send(QEvent::Drop, data, point);
    EXPECT_TRUE(page.lastAccepted);

    ASSERT_EQ(page.shown.root->_children().at(1), redBlock);
    EXPECT_EQ(page.shown.controller->selection(), redBlock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.box(redBlock).top() > page.box(blueBlock).top(); }, 10000));
    const QImage after = page.settledScreenshot(
        [&](const QImage &shot) { return page.firstRowOf(shot, red) > page.firstRowOf(shot, blue); });
    if (const QString keep = qEnvironmentVariable("CAIRNS_DROP_SCREENSHOT"); !keep.isEmpty())
        after.save(keep);
    EXPECT_GT(page.firstRowOf(after, red), page.firstRowOf(after, blue));
}

TEST(QJDropDisplayTest, TheDropHintShowsInItsColourMidDrag)
{
    DropDisplay page;
    const auto blueBlock = page.shown.root->_children().at(1);
    QMimeData data;
    data.setData(T::QJCairnsSliceDragType, QJDragData::archivedDataWithString(QStringLiteral("image")));
    const QRectF box = page.box(blueBlock);
    page.dragTo(data, QPointF(box.left() + 2, box.top() + 10));
    EXPECT_EQ(blueBlock->hoverState(), 1);
    const auto hinted = [&] {
        const auto outer = page.shown.webView->layoutMirror().element(blueBlock->outerElementId());
        return outer && outer->className.contains(QLatin1String("above"));
    };
    ASSERT_TRUE(QTest::qWaitFor(hinted, 10000));
    // preview.css draws the line above a block in rgb(255, 0, 200).
    const auto hintRows = [&](const QImage &shot) {
        const qreal ratio = shot.devicePixelRatio();
        const QColor hint(255, 0, 200);
        int rows = 0;
        for (int y = int((box.top() - 6) * ratio); y < int(box.top() * ratio); ++y)
            rows += QJDisplayPage::isColour(shot.pixel(int(400 * ratio), y), hint) ? 1 : 0;
        return rows;
    };
    EXPECT_GT(hintRows(page.settledScreenshot([&](const QImage &shot) { return hintRows(shot) > 0; })), 0);

    QDragLeaveEvent leave;
    QApplication::sendEvent(&page.overlay(), &leave);
    EXPECT_EQ(blueBlock->hoverState(), 0);
}

TEST(QJDropDisplayTest, BlockTypeAndImageFileDropsAddSelectedBlocksWithTheirFirstElementPicked)
{
    DropDisplay page;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stone.png"));
    QImage stone(40, 30, QImage::Format_RGB32);
    stone.fill(Qt::darkGreen);
    ASSERT_TRUE(stone.save(path, "PNG"));

    QMimeData blockType;
    blockType.setData(T::QJCairnsSliceDragType, QJDragData::archivedDataWithString(QStringLiteral("image")));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    for (QMimeData *data : {&blockType, &files}) {
        const auto first = page.shown.root->firstChild();
        // Above the first block, in the page's margin: an image block added
        // before has no picture yet, and so no height to aim at.
        const QPointF point(2, 2);
        page.dragTo(*data, point);
        page.send(QEvent::Drop, *data, point, Qt::CopyAction);
        EXPECT_TRUE(page.lastAccepted);
        const auto added = page.shown.root->firstChild();
        ASSERT_NE(added, first);
        EXPECT_EQ(added->sliceUid(), "image");
        EXPECT_EQ(page.shown.controller->selection(), added);
        EXPECT_EQ(page.shown.controller->pick(), added->firstChild());
        ASSERT_TRUE(std::dynamic_pointer_cast<QJNodeImage>(added->firstChild()));
        page.shown.waitForSnapshot();
    }
    const auto image = std::static_pointer_cast<QJNodeImage>(page.shown.root->firstChild()->firstChild());
    EXPECT_TRUE(!image->imageName().isNull() || image->pendingImageURL() == QUrl::fromLocalFile(path));
}

TEST(QJDropDisplayTest, CopyAndPasteGoThroughTheSystemClipboard)
{
    DropDisplay page;
    const auto blueBlock = page.shown.root->_children().at(1);
    page.shown.controller->setSelection(blueBlock);
    QGuiApplication::clipboard()->clear();
    page.overlay().copy();
    const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_TRUE(offered->hasFormat(T::CairnsNodeArchveType));
    page.overlay().paste();
    ASSERT_EQ(page.shown.root->_children().size(), 3);
    const auto pasted = page.shown.root->_children().at(2);
    EXPECT_NE(pasted->uid(), blueBlock->uid());
    EXPECT_EQ(pasted->backgroundColor(), blue);
}

// A block pasted where it lands out of sight (the end of a page taller than
// the view) is scrolled into view once the preview shows it.
TEST(QJDropDisplayTest, APastedBlockOutOfSightIsScrolledIntoView)
{
    QList<QColor> colours;
    for (int shade = 0; shade < 10; ++shade)
        colours << QColor(20 * shade, 120, 0);
    DropDisplay page(colouredPage(colours));
    const auto first = page.shown.root->_children().at(0);
    const QJLayoutMirror &mirror = page.shown.webView->layoutMirror();
    ASSERT_GT(mirror.contentSize().height(), 2 * mirror.viewportSize().height());
    ASSERT_EQ(mirror.scrollPosition().y(), 0);

    page.shown.controller->setSelection(first);
    page.overlay().copy();
    page.shown.controller->setSelection(nullptr);
    page.overlay().paste();
    const auto pasted = page.shown.root->_children().last();
    ASSERT_NE(pasted, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.inView(pasted); }, 30000))
        << "block at " << page.box(pasted).top() << ", view from " << mirror.scrollPosition().y();
}

} // namespace

namespace {

// The drag of the blocks library's tile of the sample panel, with the
// library it came from (the drag's data is the tile's).
struct PanelTileDrag
{
    PanelTileDrag() : popover(QJViewController::create<QJPopoverController>(nullptr, QRect(0, 0, 301, 450)))
    {
        if (!popover)
            return;
        for (const auto &group : popover->flexView()->groups()) {
            for (const auto &item : group->packViewController()->items()) {
                auto *tile = static_cast<QJSliceViewController *>(item.get());
                if (tile->slice()->uid() == QLatin1String("org.example.cairns.panel"))
                    drag = tile->makeDrag();
            }
        }
    }

    std::unique_ptr<QJPopoverController> popover;
    std::unique_ptr<QDrag> drag;
};

// A tile of the blocks library dropped on the page, with the data its drag
// carries: the block is added where it falls, selected, and shown.
TEST(QJDropDisplayTest, ALibraryTileDraggedOntoThePreviewAddsItsBlock)
{
    DropDisplay page;
    const PanelTileDrag tile;
    ASSERT_TRUE(tile.drag);
    QDrag *drag = tile.drag.get();

    const auto first = page.shown.root->firstChild();
    const QRectF box = page.box(first);
    const QPointF point(box.left() + 2, box.top() + 10);
    page.dragTo(*drag->mimeData(), point);
    EXPECT_TRUE(page.lastAccepted);
    page.send(QEvent::Drop, *drag->mimeData(), point, Qt::CopyAction);
    EXPECT_TRUE(page.lastAccepted);

    const auto added = page.shown.root->firstChild();
    ASSERT_NE(added, first);
    EXPECT_EQ(added->sliceUid(), "org.example.cairns.panel");
    EXPECT_EQ(page.shown.controller->selection(), added);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.box(added).isEmpty(); }, 10000));
}

// A tile of the blocks library dropped beside a half-width block goes into
// the page, at its end: where that lies out of sight, the view scrolls to
// the new block once the preview shows it.
TEST(QJDropDisplayTest, ALibraryBlockDroppedOutOfSightIsScrolledIntoView)
{
    QList<QColor> colours;
    for (int shade = 0; shade < 10; ++shade)
        colours << QColor(20 * shade, 120, 0);
    DropDisplay page(colouredPage(colours, QJDisplayPage::samplePage(QStringLiteral("home"))));
    const QJLayoutMirror &mirror = page.shown.webView->layoutMirror();
    ASSERT_GT(mirror.contentSize().height(), 2 * mirror.viewportSize().height());
    ASSERT_EQ(mirror.scrollPosition().y(), 0);
    const PanelTileDrag tile;
    ASSERT_TRUE(tile.drag);
    QDrag *drag = tile.drag.get();

    // The sample home's second block is half the page's width, centred.
    const QRectF half = page.box(page.shown.root->_children().at(1));
    const QPointF point(half.right() + 20, half.center().y());
    page.dragTo(*drag->mimeData(), point);
    page.send(QEvent::Drop, *drag->mimeData(), point, Qt::CopyAction);
    EXPECT_TRUE(page.lastAccepted);

    const auto added = page.shown.root->_children().last();
    ASSERT_EQ(added->sliceUid(), "org.example.cairns.panel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.inView(added); }, 30000))
        << "block at " << page.box(added).top() << ", view from " << mirror.scrollPosition().y();
}

} // namespace
