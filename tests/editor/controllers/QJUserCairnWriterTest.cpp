/*
 * Tests the writer that saves a selected block as a user cairn bundle in the library folder. It
 * covers how bundle paths are named, how prepareNode locks and clears a tree, and what a save
 * writes: the Info.plist, the copied pictures and the archived block. It also covers when the save
 * button is enabled and how failures are logged without leaving a partial bundle. The SavePage
 * fixture builds one page over a folder of pictures and empties the library before and after, so
 * every test finds "Note" free. Its save helper drives the controller in a fixed order:
 * beginSaveCairn, the test's fields, the save button, then endEvent.
 */
#include "QJEditedPage.h"
#include "../QJFolderImageStore.h"

#include "editor/controllers/QJUserCairnWriter.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The edited page's block "B" (background "back.png") holding a container
// "C" with the text "t" and the image "i" ("pic.png"), over a folder store
// holding both pictures; the user library emptied before and after.
class SavePage : public EditedPage
{
public:
    SavePage()
    {
        // Emptied first so earlier runs leave no bundle that would push "Note" on to "Note 1".
        emptyLibrary();
        // The save reads pictures from this store; writePicture below fills it.
        root->setSandwichController(pictures);
        writePicture("back.png");
        writePicture("pic.png");
        add("root", "B")->setBackgroundImage(QUrl(QStringLiteral("back.png")));
        add<QJNodeContainer>("B", "C");
        auto text = QJNodeText::initWithDefault(QStringLiteral("Hello stones"));
        text->setUid(QStringLiteral("t"));
        node("C")->addNode(text);
        nodes.insert(QStringLiteral("t"), text);
        add<QJNodeImage>("C", "i")->setImageName(QStringLiteral("pic.png"));
        // The selected block is the one beginSaveCairn takes as the node to save.
        controller->setSelection(node("B"));
    }
    ~SavePage()
    {
        // Message boxes opened by a save are closed here so none carries over into the next test's
        // alerts().
        closeAlerts();
        emptyLibrary();
    }

    // Each picture holds "picture " plus its name, so a copy in a bundle can be checked by
    // content, e.g. pic.png holds "picture pic.png".
    void writePicture(const QString &name) { pictures->write(name, "picture " + name.toUtf8()); }
    static void emptyLibrary()
    {
        QDir library(LibController::libPath());
        // Hidden entries are included so nothing survives; bundle folders are removed with their
        // contents, plain files one by one.
        for (const QString &entry : library.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString path = library.filePath(entry);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }
    static QString bundle(const QString &name) { return QDir(LibController::libPath()).filePath(name + ".cairn"); }
    static QVariantMap definition(const QString &name)
    {
        // A bundle's definition is the property list at Contents/Info.plist, read as a map.
        return QJPropertyList::readFile(bundle(name) + "/Contents/Info.plist").toMap();
    }
    static std::shared_ptr<QJNode> archived(const QString &name)
    {
        // The saved block is decoded from the archive at Contents/Resources/cairn.dat.
        QFile file(bundle(name) + "/Contents/Resources/cairn.dat");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJNode::nodeWithArchivedData(file.readAll(), nullptr, {QStringLiteral("root")});
    }
    static QStringList alerts()
    {
        QStringList found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                found << box->text() + " | " + box->informativeText();
        return found;
    }
    static void closeAlerts()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
    }

    // Saves the selection with the fields the test set.
    void save(const std::function<void(QJMainViewController &)> &fill)
    {
        // beginSaveCairn returns false with no selection, as SaveButtonNeedsTitleAndSubtitle
        // shows; the assert stops the helper before filling in fields.
        ASSERT_TRUE(controller->beginSaveCairn());
        fill(*controller);
        controller->doSaveSaveButton();
        endEvent();
    }

    std::shared_ptr<FolderImageStore> pictures = std::make_shared<FolderImageStore>();
};

TEST(QJUserCairnWriter, BundleNamesAndFirstFreeName)
{
    SavePage::emptyLibrary();
    const QString lib = LibController::libPath();
    struct Case
    {
        QString directory, title;
        int count;
        QString name; // null: no path
    };
    // An empty directory or title gives a null path. A count of 0 or below adds no number, and 12
    // adds " 12". A directory outside the library still yields a path in the library. A slash
    // becomes "_", and so does a leading dot: "../x" becomes "_._x", and "." becomes "_".
    const QList<Case> cases = {
        {"", "Note", 0, QString()},   {lib, "", 0, QString()},        {lib, "Note", 0, "Note.cairn"},
        {lib, "Note", -1, "Note.cairn"}, {lib, "Note", 12, "Note 12.cairn"}, {"/elsewhere", "Note", 0, "Note.cairn"},
        {lib, "a/b", 0, "a_b.cairn"}, {lib, "../x", 0, "_._x.cairn"}, {lib, ".", 0, "_.cairn"},
    };
    for (const Case &c : cases) {
        const QString path = QJUserCairnWriter::savePathWithDirectory(c.directory, c.title, c.count);
        if (c.name.isNull())
            EXPECT_TRUE(path.isNull()) << c.title.toStdString() << " " << c.count;
        else
            EXPECT_EQ(path, QDir(lib).filePath(c.name)) << c.title.toStdString() << " " << c.count;
    }

    // An empty title gives an empty URL rather than a path.
    EXPECT_TRUE(QJUserCairnWriter::saveURLWithTitle(QString()).isEmpty());
    EXPECT_EQ(QJUserCairnWriter::saveURLWithTitle("Note").toLocalFile(), SavePage::bundle("Note"));
    // "Note" is taken by a folder and "Note 1" by a plain file, so the search goes past both and
    // settles on "Note 2".
    QDir().mkpath(SavePage::bundle("Note"));
    QFile(SavePage::bundle("Note 1")).open(QIODevice::WriteOnly); // a file counts as taken too
    EXPECT_EQ(QJUserCairnWriter::saveURLWithTitle("Note").toLocalFile(), SavePage::bundle("Note 2"));
    SavePage::emptyLibrary();
}

// Only the given block is locked; a cleared element is not descended into.
TEST(QJUserCairnWriter, PrepareNodeLocksTheTopAndClearsAsAsked)
{
    SavePage p;
    auto image = std::static_pointer_cast<QJNodeImage>(p.node("i"));
    // Arguments after the node are lock, clear text and clear images. Only the lock is asked for,
    // so just B is locked, its container C is not, and the picture stays.
    QJUserCairnWriter::prepareNode(p.node("B"), true, false, false);
    EXPECT_TRUE(p.node("B")->isLocked());
    EXPECT_FALSE(p.node("C")->isLocked());
    EXPECT_EQ(image->imageName(), "pic.png");

    // Clearing images nulls the image's name and leaves the text as it was.
    QJUserCairnWriter::prepareNode(p.node("B"), false, false, true);
    EXPECT_TRUE(image->imageName().isNull());
    EXPECT_EQ(std::static_pointer_cast<QJNodeText>(p.node("t"))->styledText()->string(), "Hello stones");

    // An image inside a cleared text element keeps its picture.
    auto inner = QJNode::make<QJNodeImage>();
    inner->setImageName(QStringLiteral("pic.png"));
    p.node("t")->addNode(inner);
    // Clearing text as well replaces the text's string. The image placed inside that text keeps
    // "pic.png" because a cleared element's children are not visited.
    QJUserCairnWriter::prepareNode(p.node("B"), false, true, true);
    EXPECT_NE(std::static_pointer_cast<QJNodeText>(p.node("t"))->styledText()->string(), "Hello stones");
    EXPECT_EQ(inner->imageName(), "pic.png");
    // A null node must be accepted without a crash.
    QJUserCairnWriter::prepareNode(nullptr, true, true, true);
}

TEST(QJUserCairnWriter, SaveWritesACompleteBundle)
{
    SavePage p;
    p.save([](QJMainViewController &c) {
        c.setSaveTitleString("Note");
        c.saveFields().shouldLock = true;
    });
    // A finished save releases the node it was saving.
    EXPECT_EQ(p.controller->saveNode(), nullptr);
    const QVariantMap info = SavePage::definition("Note");
    // QVariantMap keeps its keys sorted, so this checks the exact set of seven keys.
    EXPECT_EQ(info.keys(), QStringList({"CFBundleIdentifier", "description", "group", "images", "subtitle", "title",
                                        "type"}));
    EXPECT_FALSE(info.value("CFBundleIdentifier").toString().isEmpty());
    EXPECT_EQ(info.value("type"), "userCairn");
    EXPECT_EQ(info.value("title"), "Note");
    EXPECT_EQ(info.value("subtitle"), "");
    // Unset fields take defaults: an empty subtitle, "No Description" and the "User Cairns" group.
    EXPECT_EQ(info.value("description"), "No Description");
    EXPECT_EQ(info.value("group"), "User Cairns");
    // The block's background comes first, then the image element's picture.
    EXPECT_EQ(info.value("images").toStringList(), QStringList({"back.png", "pic.png"}));
    QFile copied(SavePage::bundle("Note") + "/Contents/Resources/pic.png");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "picture pic.png");

    const auto block = SavePage::archived("Note");
    ASSERT_TRUE(block);
    // The archive holds a copy with new uids, not the page's "B" and "C"; only the top block is
    // locked.
    EXPECT_NE(block->uid(), "B");
    EXPECT_TRUE(block->isLocked());
    const auto container = block->firstChild();
    ASSERT_TRUE(container);
    EXPECT_NE(container->uid(), "C");
    EXPECT_FALSE(container->isLocked());
    const auto text = std::dynamic_pointer_cast<QJNodeText>(container->firstChild());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->styledText()->string(), "Hello stones");
    // The page's block is untouched.
    EXPECT_FALSE(p.node("B")->isLocked());
    EXPECT_EQ(SavePage::alerts(), QStringList{"Cairn Saved | A new cairn named Note was created. It is now listed in "
                                              "your Cairn Library in the User Cairns group."});
    SavePage::closeAlerts();

    // Fields given empty are written empty; leaving the images out empties
    // the elements and the list; the same title takes the next free folder.
    p.save([](QJMainViewController &c) {
        // "Note" is already taken by the first save, so this one goes to "Note 1".
        c.setSaveTitleString("Note");
        c.setSaveSubtitleString("Small");
        c.saveFields().description = "";
        c.saveFields().group = "";
        c.saveFields().shouldClearImages = true;
    });
    const QVariantMap second = SavePage::definition("Note 1");
    EXPECT_EQ(second.value("title"), "Note");
    EXPECT_EQ(second.value("subtitle"), "Small");
    EXPECT_EQ(second.value("description"), "");
    EXPECT_EQ(second.value("group"), "");
    EXPECT_EQ(second.value("images").toList().size(), 0);
    EXPECT_FALSE(QFile::exists(SavePage::bundle("Note 1") + "/Contents/Resources/pic.png"));
    const auto cleared = SavePage::archived("Note 1");
    ASSERT_TRUE(cleared);
    // The image is the container's last child, after the text.
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(cleared->firstChild()->lastChild());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->imageName().isNull());
}

TEST(QJUserCairnWriter, SaveButtonNeedsTitleAndSubtitle)
{
    SavePage p;
    // The save is begun before connecting, so only the four setter calls below are recorded.
    ASSERT_TRUE(p.controller->beginSaveCairn());
    QList<bool> told;
    QObject::connect(p.controller.get(), &QJMainViewController::saveButtonEnabledChanged,
                     [&told](bool enabled) { told << enabled; });
    EXPECT_FALSE(p.controller->saveButtonEnabled());
    p.controller->setSaveTitleString("Note");
    p.controller->setSaveSubtitleString("");
    p.controller->setSaveSubtitleString("Sub");
    p.controller->setSaveTitleString("");
    // A signal is sent on every setter call, even when the state does not change. Title only gives
    // false, an empty subtitle false, both set true, and the title emptied false.
    EXPECT_EQ(told, QList<bool>({false, false, true, false}));

    // Without a title nothing is written and the block stays for the next try.
    p.controller->doSaveSaveButton();
    // The failed attempt keeps B as the save node, so a retry needs no new beginSaveCairn.
    EXPECT_EQ(p.controller->saveNode(), p.node("B"));
    EXPECT_TRUE(QDir(LibController::libPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    p.controller->setSelection(nullptr);
    // With nothing selected there is no block to save.
    EXPECT_FALSE(p.controller->beginSaveCairn());
}

TEST(QJUserCairnWriter, FailuresAreLoggedAndLeaveNoPartialBundle)
{
    SavePage p;
    QJUserCairnWriter::Fields fields;
    fields.title = QStringLiteral("Note");

    // A library folder that cannot take the bundle.
    {
        QJLogCapture log;
        // The "missing" folder is never made, so the bundle folder cannot be created under it.
        const QString missing = LibController::libPath() + "/missing/Note.cairn";
        EXPECT_FALSE(QJUserCairnWriter::save(p.node("B"), fields, QUrl::fromLocalFile(missing)));
        EXPECT_TRUE(log.contains("Error creating cairn folder: ")) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    }

    // A failure once the folder exists removes it: the resources folder's
    // path is one past the longest path the system takes.
    {
        QTemporaryDir deep;
        QString parent = deep.path();
        // The parent grows in pieces of "/" plus up to 200 'd's, and the min trims the last piece.
        // Parent plus "/B.cairn" therefore lands on exactly 4080 characters, and the resources
        // folder inside it cannot be made.
        const int bundleLength = 4080;
        const QString suffix = QStringLiteral("/B.cairn");
        while (parent.size() + suffix.size() < bundleLength)
            parent += "/" + QString(std::min<qsizetype>(200, bundleLength - suffix.size() - parent.size() - 1), 'd');
        ASSERT_TRUE(QDir().mkpath(parent));
        const QString bundle = parent + suffix;
        ASSERT_EQ(bundle.size(), bundleLength);
        QJLogCapture log;
        EXPECT_FALSE(QJUserCairnWriter::save(p.node("B"), fields, QUrl::fromLocalFile(bundle)));
        EXPECT_TRUE(log.contains("Error creating cairn bundle resources: ")) << log.lines().join('\n').toStdString();
        // The bundle folder created before the failure is removed again.
        EXPECT_FALSE(QFileInfo::exists(bundle));
    }

    // A missing picture is logged and stays listed; a name that is not a
    // single file name is logged and left out.
    QFile::remove(p.pictures->folder.filePath("back.png"));
    // A name with a folder part is not a single file name.
    std::static_pointer_cast<QJNodeImage>(p.node("i"))->setImageName(QStringLiteral("../escape.png"));
    QJLogCapture log;
    p.save([](QJMainViewController &c) { c.setSaveTitleString("Note"); });
    // The missing back.png stays listed, while "../escape.png" is dropped; both failures log one
    // "failed to copy" line each.
    EXPECT_EQ(SavePage::definition("Note").value("images").toStringList(), QStringList{"back.png"});
    EXPECT_EQ(log.lines().filter("failed to copy ").size(), 2) << log.lines().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(SavePage::bundle("Note") + "/Contents/escape.png"));
    // Failed picture copies do not stop the archive from being written.
    EXPECT_TRUE(QFile::exists(SavePage::bundle("Note") + "/Contents/Resources/cairn.dat"));
}

} // namespace
