#include "editor/views/QJDropTarget.h"

#include "../controllers/QJEditedPage.h"
#include "editor/QJPasteboardTypes.h"
#include "editor/views/QJDragData.h"
#include "nodes/QJNodeImage.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A block dragged from one page's editor into another's: copied with its
// pictures into the target's store, then moved where it already stands, the
// two edits one undo step.
TEST(QJCrossPageDrop, ABlockFromAnotherEditorBringsItsPicturesAndUndoesInOneStep)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = folder.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(image.save(picture));

    EditedPage source;
    source.add("root", "B");
    source.sandwich->addImage(QUrl::fromLocalFile(picture), QStringLiteral("pic.png"));
    source.add<QJNodeImage>("B", "img")->setImageName(QStringLiteral("pic.png"));

    EditedPage target;
    target.add("root", "A");
    ASSERT_TRUE(target.store->urlForFilename(QStringLiteral("pic.png")).isEmpty());

    QMimeData data;
    data.setData(QJPasteboardTypes::CairnsNodeUidType, QJDragData::archivedDataWithString(QStringLiteral("B")));
    const QJDragInfo drag{&data, QPointF(10, 10), false, source.controller.get(), false};
    QJDropTarget drop(*target.controller);
    EXPECT_EQ(drop.draggingEntered(drag), Qt::CopyAction);
    // Without a preview layout the page root takes the drop.
    EXPECT_EQ(drop.draggingUpdated(drag), Qt::CopyAction);
    EXPECT_TRUE(drop.performDragOperation(drag));
    drop.draggingEnded();
    target.endEvent();

    EXPECT_EQ(target.shape(), QStringLiteral("A *(*)"));
    EXPECT_EQ(source.shape(), QStringLiteral("B(img)"));
    EXPECT_EQ(target.controller->selection(), target.root->lastChild());
    const QUrl stored = target.store->urlForFilename(QStringLiteral("pic.png"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(QImage(stored.toLocalFile()).isNull());

    EXPECT_EQ(target.undoManager().undoActionName(), QStringLiteral("Layout Move"));
    target.undo();
    EXPECT_EQ(target.shape(), QStringLiteral("A"));
    EXPECT_FALSE(target.undoManager().canUndo());
}

} // namespace
