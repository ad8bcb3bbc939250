/*
 * Exercises the node clipboard through an edited page. Copying puts a node archive and a picture
 * dictionary on the system clipboard. Pasting decodes them into a fresh node, placed after the
 * selection or in the nearest free container. ClipboardPage builds a small tree with B selected,
 * and PicturePage adds a stored picture inside B. Results are read back through the page's shape
 * string, its banner list, the undo stack and captured log lines. The hostile-data test starts
 * from a good copy of C, alters one part of the mime data per case, and checks that each refusal
 * logs exactly one line without touching pictures already stored.
 */
#include "QJEditedPage.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJNodeClipboard.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJLog.h"
#include "nodes/QJNodeImage.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace QJPasteboardTypes;

// root
//  ├ A
//  │  └ Acont     a container
//  │     └ a1
//  ├ B            selected
//  ├ X            a block without a slot
//  │  └ x1
//  └ C
class ClipboardPage : public EditedPage
{
public:
    // Builds the tree drawn above and selects B. The trailing banners() call reads away the
    // banners that setup produced, so each test starts with an empty banner list.
    ClipboardPage()
    {
        add("root", "A");
        add<QJNodeContainer>("A", "Acont");
        add("Acont", "a1");
        add("root", "B");
        add("root", "X");
        add("X", "x1");
        add("root", "C");
        controller->setSelection(node("B"));
        banners();
    }

};

// Shape of the untouched ClipboardPage: nodes in depth-first order, children in parentheses.
// Comparing against it shows that a refused paste left the tree alone.
const QString kBefore = QStringLiteral("A(Acont(a1)) B X(x1) C");

// Builds the clipboard payload for a node directly, without the system clipboard. The caller owns
// the result, may alter it, and can feed it to pasteData.
std::unique_ptr<QMimeData> copied(const std::shared_ptr<QJNode> &node)
{
    return QJNodeClipboard::mimeDataForNode(node);
}

TEST(QJNodeClipboard, CopyThenPasteInsertsAFreshCopyAfterTheSelection)
{
    ClipboardPage p;
    p.add("B", "b1");
    // B gets a child first, so the pasted "*(*)" shows that the whole subtree was copied, each
    // node under a new name.
    p.controller->copy();
    EXPECT_EQ(p.banners(), QStringList{"Copy"});
    // Both formats must be present: the archive carries the nodes, and the dictionary carries the
    // pictures they refer to.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(CairnsNodeArchveType));
    EXPECT_TRUE(data->hasFormat(CairnsNodeImageDictionaryType));

    p.controller->paste();
    p.endEvent();
    EXPECT_EQ(p.shape(), QStringLiteral("A(Acont(a1)) B(b1) *(*) X(x1) C"));
    const auto copy = p.node("B")->nextSibling();
    // The Add banner names the pasted copy by its node id, so the copy is looked up as B's next
    // sibling first.
    EXPECT_EQ(p.banners(), (QStringList{"Paste", QStringLiteral("Add (%1)").arg(copy->nid())}));
    // Pasting leaves the selection on B rather than moving it to the copy.
    EXPECT_EQ(p.controller->selection(), p.node("B"));
    EXPECT_EQ(p.surface.loads.size(), 1); // the preview was rebuilt
    EXPECT_EQ(p.undoManager().undoActionName(), QStringLiteral("Layout Addition"));

    // One undo removes the whole paste, child included.
    p.undo();
    EXPECT_EQ(p.shape(), QStringLiteral("A(Acont(a1)) B(b1) X(x1) C"));
}

TEST(QJNodeClipboard, PasteGoesAfterTheSelectionOrIntoTheNearestFreeContainer)
{
    struct Case
    {
        const char *selected; // "" for none
        QString after;
    };
    // Each case pastes a copy of C under a different selection. X has no slot, so a selection
    // inside it climbs past X to the page, and the copy lands at the page's end, the same as with
    // no selection.
    const QList<Case> cases = {
        {"", "A(Acont(a1)) B X(x1) C *"},      // no selection: the page
        {"B", "A(Acont(a1)) B * X(x1) C"},     // the page holds the selection
        {"a1", "A(Acont(a1 *)) B X(x1) C"},    // so does a container
        {"x1", "A(Acont(a1)) B X(x1) C *"},    // a block is full: out to the page
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        ClipboardPage p;
        // An empty name means no selection; dereferencing the pointer tests for the empty string.
        p.controller->setSelection(*c.selected ? p.node(c.selected) : nullptr);
        p.controller->clipboard().pasteData(copied(p.node("C")).get());
        EXPECT_EQ(p.shape(), c.after);
    }

    // Nowhere free, not even the page: nothing, after a log line.
    ClipboardPage p;
    // An immutable root leaves no free container anywhere. The paste must then be dropped, with
    // one log line and no undo step.
    p.root->setTemplateMutable(false);
    QJLogCapture log;
    p.controller->clipboard().pasteData(copied(p.node("C")).get());
    EXPECT_EQ(p.shape(), kBefore);
    EXPECT_EQ(log.lines().filter("no free container").size(), 1);
    EXPECT_FALSE(p.undoManager().canUndo());
}

TEST(QJNodeClipboard, CutCopiesThenRemovesTheSelectionButNotWhileEditing)
{
    ClipboardPage p;
    // Clearing first means that what the paste below inserts can only come from this cut.
    QGuiApplication::clipboard()->clear();
    p.controller->clickRoad().setEditing(true);
    // While the click road is editing, cut does nothing at all, not even a banner.
    p.controller->cut();
    EXPECT_EQ(p.shape(), kBefore);
    EXPECT_TRUE(p.banners().isEmpty());
    p.controller->clickRoad().setEditing(false);

    p.controller->cut();
    p.endEvent();
    EXPECT_EQ(p.shape(), QStringLiteral("A(Acont(a1)) X(x1) C"));
    // Cut posts its own banner, then the Copy it performs, then the removal of B by node id.
    EXPECT_EQ(p.banners(), (QStringList{"Cut", "Copy", QStringLiteral("Remove (%1)").arg(p.node("B")->nid())}));
    // After B goes, the selection moves to A, the node that stood before it.
    EXPECT_EQ(p.controller->selection(), p.node("A"));
    EXPECT_EQ(p.undoManager().undoActionName(), QStringLiteral("Layout Remove"));

    // What was cut pastes back.
    p.controller->paste();
    // The selection is now A, so the copy of B lands after A, where B used to be.
    EXPECT_EQ(p.shape(), QStringLiteral("A(Acont(a1)) * X(x1) C"));

    // Nothing selected: nothing at all.
    p.controller->setSelection(nullptr);
    p.banners();
    // With no selection, both cut and copy return before posting any banner.
    p.controller->cut();
    p.controller->copy();
    EXPECT_TRUE(p.banners().isEmpty());
}

// A page whose store holds one picture, on an image element inside B.
class PicturePage : public ClipboardPage
{
public:
    // Writes a 4 by 4 red PNG into a temporary folder and registers it in the page's store as
    // pic.png. Then adds an image element inside B that refers to that name.
    PicturePage()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        picturePath = folder.filePath(QStringLiteral("source.png"));
        image.save(picturePath);
        sandwich->addImage(QUrl::fromLocalFile(picturePath), QStringLiteral("pic.png"));
        add<QJNodeImage>("B", "img")->setImageName(QStringLiteral("pic.png"));
    }

    // Lives as long as the page, keeping the source file on disk while tests read it.
    QTemporaryDir folder;
    QString picturePath;
};

TEST(QJNodeClipboard, PastingIntoAnotherPageCopiesThePicturesIntoItsStore)
{
    PicturePage source;
    ASSERT_FALSE(source.store->urlForFilename(QStringLiteral("pic.png")).isEmpty());
    const auto data = copied(source.node("B"));

    ClipboardPage target;
    // The target starts without the picture, so finding it afterwards proves the paste added it.
    ASSERT_TRUE(target.store->urlForFilename(QStringLiteral("pic.png")).isEmpty());
    target.controller->clipboard().pasteData(data.get());
    EXPECT_EQ(target.shape(), QStringLiteral("A(Acont(a1)) B *(*) X(x1) C"));
    const QUrl stored = target.store->urlForFilename(QStringLiteral("pic.png"));
    ASSERT_FALSE(stored.isEmpty());
    // A different URL from the source's shows the picture was copied into the target's own store
    // rather than referenced.
    EXPECT_NE(stored, source.store->urlForFilename(QStringLiteral("pic.png")));
    EXPECT_FALSE(QImage(stored.toLocalFile()).isNull());

    // Back into the page it came from: its picture is already there.
    QJLogCapture log;
    // Pasting back into the source finds pic.png already held. Nothing may be refused, and the
    // existing file must still load.
    source.controller->clipboard().pasteData(data.get());
    EXPECT_EQ(source.shape(), QStringLiteral("A(Acont(a1)) B(img) *(*) X(x1) C"));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("refused")).isEmpty());
    EXPECT_FALSE(QImage(source.store->urlForFilename(QStringLiteral("pic.png")).toLocalFile()).isNull());
}

// Clipboard data from any program: each refusal is one log line, and
// nothing already saved changes.
TEST(QJNodeClipboard, HostileClipboardDataIsRefused)
{
    // One folder holds a text file with a picture-like name and a real 2 by 2 blue PNG. These are
    // the two local sources the picture cases point at.
    QTemporaryDir folder;
    const QString textFile = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString picture = folder.filePath(QStringLiteral("ok.png"));
    ASSERT_TRUE(image.save(picture));

    // Makes a case change that replaces the picture dictionary with the given name-to-value map,
    // archived the same way a real copy is.
    const auto withImages = [](const QVariantMap &images) {
        return [images](QMimeData &data) {
            data.setData(CairnsNodeImageDictionaryType, QJKeyedArchiver::archivedDataWithRootObject(images));
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> change; // made to a good copy of C
        const char *logged;
        bool pastes;
        QStringList stored; // picture names the target store then holds
    };
    // A failure in either payload as a whole refuses the paste entirely: unreadable, wrong root
    // type, or one byte over its limit. A bad entry in the picture dictionary only drops that
    // entry, so the node still pastes and a good entry beside it is kept.
    const QList<Case> cases = {
        {"garbage archive", [](QMimeData &d) { d.setData(CairnsNodeArchveType, QByteArray(300, 'x')); },
         "pasted node was nil", false, {}},
        {"no node in the archive",
         [](QMimeData &d) {
             // The archive is well formed, but its "node" key holds a string, so decoding yields
             // no node.
             QJKeyedArchiver coder;
             coder.encodeObject(QVariant(QStringLiteral("a string")), "node");
             d.setData(CairnsNodeArchveType, coder.finishEncoding());
         },
         "pasted node was nil", false, {}},
        {"oversize archive",
         [](QMimeData &d) { d.setData(CairnsNodeArchveType, QByteArray(QJNodeClipboard::maximumNodeArchiveBytes + 1, 0)); },
         "more than", false, {}},
        {"oversize pictures",
         [](QMimeData &d) {
             // One byte over maximumImageDictionaryBytes refuses the whole paste even though the
             // node archive is intact.
             d.setData(CairnsNodeImageDictionaryType, QByteArray(QJNodeClipboard::maximumImageDictionaryBytes + 1, 0));
         },
         "more than", false, {}},
        {"pictures not a dictionary",
         [](QMimeData &d) {
             // Archives a string as the root, so the picture payload decodes but is not a map.
             d.setData(CairnsNodeImageDictionaryType, QJKeyedArchiver::archivedDataWithRootObject(QStringLiteral("x")));
         },
         "no dictionary of pictures", false, {}},
        {"picture name with a folder", withImages({{"../up.png", QUrl::fromLocalFile(picture)}}), "not a single file name",
         true, {}},
        {"picture that is text", withImages({{"t.png", QUrl::fromLocalFile(textFile)}}), "no local picture file", true, {}},
        {"picture that is a folder", withImages({{"d.png", QUrl::fromLocalFile(folder.path())}}), "no local picture file",
         true, {}},
        {"picture on the network", withImages({{"n.png", QUrl("https://example.org/n.png")}}), "no local picture file",
         true, {}},
        {"picture as a string", withImages({{"s.png", picture}}), "no local picture file", true, {}},
        {"picture under a name the page holds", withImages({{"held.png", QUrl::fromLocalFile(picture)}}),
         "holds another under that name", true, {"held.png"}},
        {"good picture beside a bad one",
         withImages({{"ok.png", QUrl::fromLocalFile(picture)}, {"t.png", QUrl::fromLocalFile(textFile)}}),
         "no local picture file", true, {"ok.png"}},
    };
    // Each case gets a fresh page, so pictures stored by one case cannot show up in the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardPage p;
        // A picture of the page's own, different from the clipboard's.
        QImage held(3, 3, QImage::Format_RGB32);
        held.fill(Qt::green);
        // The page's own picture is green, to tell it apart from the blue one the clipboard offers
        // under held.png.
        ASSERT_TRUE(held.save(folder.filePath(QStringLiteral("held.png"))));
        p.sandwich->addImage(QUrl::fromLocalFile(folder.filePath(QStringLiteral("held.png"))), QStringLiteral("held.png"));
        auto data = copied(p.node("C"));
        c.change(*data);
        QJLogCapture log;
        p.controller->clipboard().pasteData(data.get());
        // Exactly one matching line per case; on failure the whole log is printed.
        EXPECT_EQ(log.lines().filter(QString::fromLatin1(c.logged)).size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_EQ(p.shape(), c.pastes ? QStringLiteral("A(Acont(a1)) B * X(x1) C") : kBefore);
        EXPECT_EQ(p.undoManager().canUndo(), c.pastes);
        // Every picture name the cases offer, including the last part of "../up.png", must be
        // stored exactly when the case lists it.
        for (const char *name : {"ok.png", "t.png", "d.png", "n.png", "s.png", "up.png"})
            EXPECT_EQ(!p.store->urlForFilename(name).isEmpty(), c.stored.contains(name)) << name;
        // held.png must still read green, so no case overwrote a picture the page already saved.
        EXPECT_EQ(QImage(p.store->urlForFilename(QStringLiteral("held.png")).toLocalFile()).pixelColor(0, 0), QColor(Qt::green));
    }

    // "Paste" is written before anything is looked at.
    ClipboardPage p;
    // A null payload and a plain-text payload each still post the Paste banner, then add nothing.
    p.controller->clipboard().pasteData(nullptr);
    QMimeData other;
    other.setText(QStringLiteral("plain"));
    p.controller->clipboard().pasteData(&other);
    EXPECT_EQ(p.banners(), (QStringList{"Paste", "Paste"}));
    EXPECT_EQ(p.shape(), kBefore);
}

} // namespace
