/*
 * Tests the drop target on a DropPage. It covers which pasteboard type a drag is read as, which of
 * copy, add and move a drag counts as, and how a run of updates moves the hover hint and the
 * chosen container. It also covers when a drag is refused and what the drop itself builds, moves
 * or replaces. The later tests share QJDropTest, which runs the full entered, updated, perform and
 * ended sequence on one page and writes real picture files into a temporary folder.
 */
#include "editor/views/QJDropTarget.h"

#include "editor/views/QJDropPage.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJStyledText.h"
#include "kit/library/LibController.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace T = QJPasteboardTypes;

// Maps an action to a short name so failures print readably; any action other than copy or move
// prints as none.
std::string answer(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    default:
        return "none";
    }
}

// With a node uid and a slice both on offer, type() picks the slice and targetingType() picks the
// uid. Once the uid is removed from both, the two lists are identical, and the full list holds
// eight types.
TEST(QJDropTarget, TypeOrdersDifferOnlyInThePlaceOfTheNodeUid)
{
    QMimeData data;
    data.setData(T::CairnsNodeUidType, "x");
    data.setData(T::QJCairnsSliceDragType, "x");
    QJDragInfo drag;
    drag.data = &data;
    EXPECT_EQ(QJDropTarget::type(drag), T::QJCairnsSliceDragType);
    EXPECT_EQ(QJDropTarget::targetingType(drag), T::CairnsNodeUidType);
    QStringList withoutUid = QJDropTarget::types();
    withoutUid.removeAll(T::CairnsNodeUidType);
    QStringList targetingWithoutUid = QJDropTarget::targetingTypes();
    targetingWithoutUid.removeAll(T::CairnsNodeUidType);
    EXPECT_EQ(withoutUid, targetingWithoutUid);
    EXPECT_EQ(QJDropTarget::types().size(), 8);
}

// fromSelf and fromOtherPage both make this page's controller the source and differ only in
// fromSelf; when neither is set there is no source at all. The predicates string reads C, A and M
// in that order, with a dash where the predicate is false.
TEST(QJDropTarget, CopyAddAndMoveFollowTheTypeAndTheSource)
{
    const struct
    {
        QString type;
        bool fromSelf, fromOtherPage, copyOnly;
        const char *predicates; // copy add move
    } cases[] = {
        {T::CairnsNodeUidType, true, false, false, "--M"},
        {T::CairnsNodeUidType, true, false, true, "C--"},
        {T::CairnsNodeUidType, false, true, false, "C-M"},
        {T::CairnsNodeUidType, false, false, false, "C-M"},
        {T::QJCairnsUserCairnDragType, false, false, false, "C--"},
        {T::QJCairnsSliceDragType, false, false, true, "-A-"},
        {T::FileNamesType, false, false, false, "-A-"},
        {T::JSONType, false, false, false, "-A-"},
    };
    DropPage page;
    // In the table, a node uid from this page is a move alone, unless the source allows copying
    // only, which makes it a copy alone. From anywhere else it counts as both. A user block
    // copies, and slices, files and JSON add.
    for (const auto &c : cases) {
        QMimeData data;
        data.setData(c.type, "x");
        // The brace order is data, point, copyOnly, source, fromSelf.
        QJDragInfo drag{&data, {}, c.copyOnly, c.fromSelf || c.fromOtherPage ? page.controller.get() : nullptr,
                        c.fromSelf};
        const QString predicates = QStringLiteral("%1%2%3")
                                       .arg(QJDropTarget::isCopy(drag) ? 'C' : '-')
                                       .arg(QJDropTarget::isAdd(drag) ? 'A' : '-')
                                       .arg(QJDropTarget::isMove(drag) ? 'M' : '-');
        EXPECT_EQ(predicates, c.predicates) << c.type.toStdString() << c.fromSelf << c.copyOnly;
    }
}

TEST(QJDropTarget, UpdatesPlaceTheHintAboveBelowOrInside)
{
    // Each update from the state the last one left: {x, y, answer, hints, container}.
    const struct
    {
        double x, y;
        const char *answer, *hints, *container;
    } steps[] = {
        {5, 150, "copy", "A=1", "root"},          // upper half of A's margin: above A
        {5, 290, "copy", "A=2", "root"},          // lower half: below it
        {400, 150, "copy", "Acont=3", "Acont"},   // A's container takes it inside; A's hint goes
        {400, 400, "copy", "Bcont=3", "Bcont"},   // so does B's, empty
        {400, 50, "copy", "A=1", "root"},         // above the root's box: before the first block
        {400, 900, "copy", "C=2", "root"},        // below it: after the last block
        {900, 400, "copy", "root=3", "root"},     // beside every block: into the root
    };
    DropPage page;
    // Library tiles offer the copy operation alone.
    auto drag = DropPage::archived(T::QJCairnsSliceDragType, "org.example.block");
    drag->info.copyOnly = true;
    // For this type, entering answers copy at once, before any update has placed a hint.
    EXPECT_EQ(answer(page.target.draggingEntered(drag->info)), "copy");
    // Every step expects a single hint, so a hint left over from an earlier step would show up as
    // an extra entry.
    for (const auto &s : steps) {
        EXPECT_EQ(answer(page.target.draggingUpdated(drag->at(s.x, s.y).info)), s.answer) << s.x << "," << s.y;
        EXPECT_EQ(page.hints().toStdString(), s.hints) << s.x << "," << s.y;
        EXPECT_EQ(DropPage::nameOf(page.target.dragNode()).toStdString(), s.container) << s.x << "," << s.y;
    }
    // Ending the drag clears whichever hint the last update set.
    page.target.draggingEnded();
    EXPECT_EQ(page.hints().toStdString(), "");
}

TEST(QJDropTarget, ABlockMovedIntoItselfTargetsTheContainerAboveIt)
{
    DropPage page;
    auto move = page.blockDrag("B");
    // B is selected first, so the test can see that entering the drag clears the selection.
    page.controller->setSelection(page.node("B"));
    EXPECT_EQ(answer(page.target.draggingEntered(move->info)), "move");
    EXPECT_EQ(page.controller->selection(), nullptr);
    // Over B's own container: the root takes it, beside B itself.
    EXPECT_EQ(answer(page.target.draggingUpdated(move->at(400, 350).info)), "move");
    EXPECT_EQ(page.hints().toStdString(), "B=1");
    EXPECT_EQ(DropPage::nameOf(page.target.dragNode()).toStdString(), "root");

    // A copy into its own subtree is refused, and stays refused while the
    // container stays the same.
    DropPage other;
    // copyOnly turns the same block drag into a copy, which is refused over B's own container.
    auto copy = other.blockDrag("B", true);
    other.target.draggingEntered(copy->info);
    EXPECT_EQ(answer(other.target.draggingUpdated(copy->at(400, 350).info)), "none");
    EXPECT_EQ(answer(other.target.draggingUpdated(copy->at(400, 360).info)), "none");
    EXPECT_FALSE(other.target.performDragOperation(copy->info));
    // Over A's container the target changes and the copy is accepted, so the refusal belonged to
    // B's container only.
    EXPECT_EQ(answer(other.target.draggingUpdated(copy->at(400, 150).info)), "copy");
}

// The source is the other page's controller with fromSelf cleared. A is renamed here so this page
// holds no node with that uid, yet nodeBeingDragged still returns the other page's node.
TEST(QJDropTarget, ABlockFromAnotherPageIsCopied)
{
    DropPage here;
    DropPage there;
    auto drag = there.blockDrag("A");
    drag->info.fromSelf = false;
    here.node("A")->setUid("A-here");
    here.target.draggingEntered(drag->info);
    EXPECT_EQ(answer(here.target.draggingUpdated(drag->at(400, 400).info)), "copy");
    EXPECT_EQ(here.target.nodeBeingDragged(drag->info), there.node("A"));
}

TEST(QJDropTarget, PicturesAndCloudContentReplaceTheElementUnderThem)
{
    DropPage page;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/nonexistent/stone.png")});
    QJDragInfo fileDrag{&files, QPointF(50, 150)};
    // Files are decided by the updates.
    EXPECT_EQ(answer(page.target.draggingEntered(fileDrag)), "none");
    // The point (50,150) lies inside a1's box, which starts at (20,120) and is 200 by 100. The
    // file drag is therefore aimed at replacing a1, which gets hover state 3.
    EXPECT_EQ(answer(page.target.draggingUpdated(fileDrag)), "move");
    EXPECT_TRUE(page.target.replacing());
    EXPECT_EQ(page.target.replacingNode(), page.node("a1"));
    EXPECT_EQ(page.node("a1")->hoverState(), 3);
    // Leaving the element takes its hint away.
    fileDrag.windowPoint = QPointF(5, 250);
    page.target.draggingUpdated(fileDrag);
    EXPECT_FALSE(page.target.replacing());
    EXPECT_EQ(page.hints().toStdString(), "A=2");

    // Cloud content replaces only an element of the matching kind: a cloud over the clouded text
    // t1, or a cloudImage over the image a1. Over the other kind it replaces nothing but is still
    // answered copy.
    const struct
    {
        const char *json;
        double x, y;
        const char *replaced;
    } cases[] = {
        {R"({"cairn": {"id": "cloud"}})", 50, 550, "t1"},
        {R"({"cairn": {"id": "cloudImage"}})", 50, 150, "a1"},
        {R"({"cairn": {"id": "cloud"}})", 50, 150, "-"},
        {R"({"cairn": {"id": "cloudImage"}})", 50, 550, "-"},
    };
    for (const auto &c : cases) {
        QMimeData json;
        json.setData(T::JSONType, c.json);
        // No entered call comes before these updates; each one is answered from its own data.
        QJDragInfo drag{&json, QPointF(c.x, c.y)};
        EXPECT_EQ(answer(page.target.draggingUpdated(drag)), "copy") << c.json;
        EXPECT_EQ(DropPage::nameOf(page.target.replacingNode()).toStdString(), c.replaced) << c.json;
    }
}

TEST(QJDropTarget, RefusedWhileEditingWithoutAKnownTypeOrReadableJSON)
{
    DropPage page;
    QMimeData unknown;
    unknown.setData("application/x-other", "x");
    QJDragInfo unknownDrag{&unknown, QPointF(400, 150)};
    // An unknown type is refused by an update alone.
    EXPECT_EQ(answer(page.target.draggingUpdated(unknownDrag)), "none");

    QMimeData text;
    text.setText("just words");
    QJDragInfo textDrag{&text, QPointF(400, 150)};
    // Plain text that is not JSON offers no readable object, so entering is refused.
    EXPECT_EQ(answer(page.target.draggingEntered(textDrag)), "none");

    auto drag = DropPage::archived(T::QJCairnsSliceDragType, "org.example.block");
    // While t1 is being edited, an update carrying a block type is refused.
    page.controller->clickRoad().startEditing(page.node("t1"));
    EXPECT_EQ(answer(page.target.draggingUpdated(drag->at(400, 150).info)), "none");
    // Entering with a block type stops the editing; a source that offers
    // more than copying is answered a move.
    page.target.draggingEntered(drag->info);
    EXPECT_FALSE(page.controller->clickRoad().editing());
    EXPECT_EQ(answer(page.target.draggingUpdated(drag->info)), "move");
}

} // namespace

namespace {

// The drop itself: the node is found or built, placed by the hint through the
// undoable edits, selected, and its first element picked.
class QJDropTest : public testing::Test
{
protected:
    // Sets the point before the only update and always ends the drag, so hints are cleared before
    // the next drop. It returns what performDragOperation answered.
    bool drop(DropPage::Drag &drag, double x, double y)
    {
        page.target.draggingEntered(drag.info);
        page.target.draggingUpdated(drag.at(x, y).info);
        const bool taken = page.target.performDragOperation(drag.info);
        page.target.draggingEnded();
        return taken;
    }
    // Gives the root's children as a space-separated list of uids.
    std::string order() const { return page.children("root").toStdString(); }
    // Writes a real 8 by 8 PNG into the temporary folder and returns its path. The save is checked
    // with EXPECT, so a failure is reported without stopping the test.
    QString picture(const QString &name) const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir folder;
    DropPage page;
};

TEST_F(QJDropTest, BlocksOfThePageMoveOrAreCopiedByTheSourceMask)
{
    // The point (5,150) is in the upper half of A's margin, so C moves before A. C is selected and
    // its first element t1 is picked.
    EXPECT_TRUE(drop(*page.blockDrag("C"), 5, 150));
    EXPECT_EQ(order(), "C A B");
    EXPECT_EQ(page.controller->selection(), page.node("C"));
    EXPECT_EQ(page.controller->pick(), page.node("t1"));

    // Dropped above itself it stays, and is still selected.
    page.controller->setSelection(nullptr);
    // A fresh snapshot with a higher generation is sent after the edit, holding the same boxes as
    // before.
    page.showBoxes();
    EXPECT_TRUE(drop(*page.blockDrag("A"), 5, 150));
    EXPECT_EQ(order(), "C A B");
    EXPECT_EQ(page.controller->selection(), page.node("A"));

    // A source that allows copying only makes a copy with fresh identities.
    EXPECT_TRUE(drop(*page.blockDrag("B", true), 5, 150));
    const auto children = page.root->_children();
    ASSERT_EQ(children.size(), 4);
    const auto copy = children.at(1);
    EXPECT_NE(copy->uid(), "B");
    // The copy's container is empty, as B's was.
    EXPECT_EQ(copy->firstChild()->_children().size(), 0);
    EXPECT_EQ(page.controller->selection(), copy);
}

TEST_F(QJDropTest, ABlockFromAnotherPageIsCopiedHereAndTheSourceKeepsIt)
{
    DropPage there;
    auto drag = there.blockDrag("B");
    drag->info.fromSelf = false;
    // Renaming this page's B leaves the uid B only on the other page.
    page.node("B")->setUid("B-here");
    // The point (5,550) is in the upper half of C's margin, so the copy goes before C, at index 2.
    EXPECT_TRUE(drop(*drag, 5, 550));
    const auto children = page.root->_children();
    ASSERT_EQ(children.size(), 4);
    EXPECT_NE(children.at(2)->uid(), "B");
    // The source page still has its three blocks in their old order.
    EXPECT_EQ(there.children("root").toStdString(), "A B C");
    EXPECT_EQ(page.controller->selection(), children.at(2));
}

TEST_F(QJDropTest, AnImageFileOrMediaPathAddsAnImageBlockHoldingThePicture)
{
    const QString path = picture("stone.png");
    QMimeData files;
    // The text file comes first and is passed over; the picture is the one used.
    files.setUrls({QUrl::fromLocalFile(folder.filePath("notes.txt")), QUrl::fromLocalFile(path)});
    DropPage::Drag fileDrag(T::FileNamesType, QByteArray());
    fileDrag.data.setUrls(files.urls());
    // The point (5,290) is in the lower half of A's margin, so the image block goes after A, at
    // index 1.
    EXPECT_TRUE(drop(fileDrag, 5, 290));
    const auto added = page.root->_children().at(1);
    ASSERT_EQ(added->sliceUid(), "image");
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(added->firstChild());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pendingImageURL(), QUrl::fromLocalFile(path));
    EXPECT_FLOAT_EQ(image->imageMaxWidth(), 800.0f);
    EXPECT_EQ(page.controller->selection(), added);
    EXPECT_EQ(page.controller->pick(), image);

    // A media path dropped on an image element replaces its picture in place.
    page.showBoxes();
    // A media drag carries the picture path as an archived string.
    auto media = DropPage::archived(T::QJCairnsMediaDragType, path);
    EXPECT_TRUE(drop(*media, 50, 150));
    EXPECT_EQ(std::static_pointer_cast<QJNodeImage>(page.node("a1"))->pendingImageURL(), QUrl::fromLocalFile(path));
    // There are still four blocks: the picture was replaced and no block was added.
    EXPECT_EQ(page.root->_children().size(), 4);

    // No picture among the files: refused.
    DropPage::Drag none(T::FileNamesType, QByteArray());
    none.data.setUrls({QUrl::fromLocalFile(folder.filePath("notes.txt"))});
    EXPECT_FALSE(drop(none, 5, 290));
}

TEST_F(QJDropTest, JSONBuildsABlockOrSetsCloudContentInPlace)
{
    // The properties are applied to the block and to its children in order, and only the first
    // child is checked. The uid given in the JSON is not kept, and the built block gets a fresh
    // one.
    DropPage::Drag block(T::JSONType, R"({"cairn": {"id": "image", "properties": {"###width": 50, "uid###uid": "x"},
        "children": [{"properties": {"###imageAlt": "Alt"}}, {"properties": {"###imageAlt": "none"}}]}})");
    // The point (5,550) puts the new block before C, at index 2.
    EXPECT_TRUE(drop(block, 5, 550));
    const auto added = page.root->_children().at(2);
    ASSERT_EQ(added->sliceUid(), "image");
    EXPECT_EQ(added->width(), 50);
    EXPECT_NE(added->uid(), "x");
    EXPECT_EQ(std::static_pointer_cast<QJNodeImage>(added->firstChild())->imageAlt(), "Alt");

    page.showBoxes();
    const QVariant before = page.node("t1")->attributedText();
    // A cloud with two children does not change t1's text, yet the drop is still taken.
    DropPage::Drag two(T::JSONType, R"({"cairn": {"id": "cloud", "children": [
        {"properties": {"x###attributedText": "one"}}, {"properties": {}}]}})");
    EXPECT_TRUE(drop(two, 50, 550));
    EXPECT_EQ(page.node("t1")->attributedText(), before);
    // The same JSON under the plain string type is read too, and with a single child its text
    // replaces t1's.
    DropPage::Drag one(T::PlainStringType, R"({"cairn": {"id": "cloud", "children": [
        {"properties": {"x###attributedText": "Dropped words"}}]}})");
    EXPECT_TRUE(drop(one, 50, 550));
    EXPECT_EQ(page.node("t1")->attributedText().value<QJStyledText>().string(), "Dropped words");
    // The four blocks are the image block from the first drop plus the original three; setting
    // content in place added none.
    EXPECT_EQ(page.root->_children().size(), 4);

    // Unknown block types build nothing.
    DropPage::Drag unknown(T::JSONType, R"({"cairn": {"id": "org.example.nowhere"}})");
    EXPECT_FALSE(drop(unknown, 5, 150));
    auto slice = DropPage::archived(T::QJCairnsSliceDragType, "org.example.nowhere");
    EXPECT_FALSE(drop(*slice, 5, 150));
}

} // namespace

namespace {

TEST_F(QJDropTest, AUserBlockIsCopiedAndItsMissingPicturesAreSkipped)
{
    // The sample user block, its picture list naming one file it lacks and
    // one outside its bundle.
    const QString source = qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/blocks/");
    const QString bundle = folder.filePath("Saved Note.cairn");
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/Resources"));
    for (const char *file : {"Contents/Resources/cairn.dat", "Contents/Resources/note-picture.png"})
        ASSERT_TRUE(QFile::copy(source + "Saved Note.cairn/" + file, bundle + "/" + file));
    QString problem;
    QVariantMap info = QJPropertyList::readFile(source + "Saved Note.cairn/Contents/Info.plist", &problem).toMap();
    info.insert("CFBundleIdentifier", "org.example.test.user-note");
    info.insert("images", QStringList{"note-picture.png", "missing.png", "../Headline.cairn"});
    ASSERT_TRUE(QJPropertyList::writeFile(info, bundle + "/Contents/Info.plist", QJPropertyList::Format::Xml));
    // A folder is made where the ../ entry resolves, so that entry names something that exists but
    // lies outside the bundle.
    QDir().mkpath(folder.filePath("Headline.cairn"));
    // The sample folder is registered along with the temporary one; chopped(1) drops the trailing
    // slash.
    LibController::addItemsInFolder(source.chopped(1));
    LibController::addItemsInFolder(folder.path());

    QJLogCapture log;
    auto drag = DropPage::archived(T::QJCairnsUserCairnDragType, "org.example.test.user-note");
    EXPECT_TRUE(drop(*drag, 5, 290));
    const auto added = page.root->_children().at(1);
    EXPECT_EQ(added->sliceUid(), "org.example.cairns.headline");
    EXPECT_EQ(page.controller->selection(), added);
    EXPECT_EQ(log.lines().filter("has no picture").size(), 2) << log.lines().join('\n').toStdString();
}

} // namespace
