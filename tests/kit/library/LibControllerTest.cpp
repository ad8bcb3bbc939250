/*
 * Tests the block library over the fixture's framework, user and extra folders. LibController
 * finds bundle paths and keeps them until clearFilteredPaths. QJSlicesController's shared list
 * resolves uids, with earlier folders winning. Further tests cover which blocks each list type
 * arranges and shows, media and page images, selection notifications and their thread,
 * uninstalling, URL opening and folder creation. Tests that swap shared services (user defaults,
 * library actions, URL opener) put back null at the end, so later tests start without them.
 */
#include "QJLibraryFixture.h"

#include "foundation/QJLog.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJUserDefaults.h"
#include "kit/library/QJLibraryActions.h"
#include "kit/library/QJMediaSlice.h"
#include "kit/QJURLOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace {

using LibraryFolders = QJLibraryFixture;

// The found bundle paths with the framework, user and extra folders written as
// F, U and X.
QStringList shortPaths(const QStringList &paths, const QString &framework,
                       const QString &user, const QString &extra)
{
    QStringList shortened;
    for (QString path : paths) {
        // Each folder prefix becomes its letter, e.g. "<framework>/b.cairn" becomes "F/b.cairn",
        // so the expected list stays readable.
        path.replace(framework, QStringLiteral("F")).replace(user, QStringLiteral("U")).replace(extra, QStringLiteral("X"));
        shortened << path;
    }
    return shortened;
}

TEST_F(LibraryFolders, FindsBundlesInOrderNestedOnesAfterTheirHolder)
{
    const QString framework = frameworkFolder();
    const QString user = userFolder();
    // Written before A yet expected after A and its nested bundles, so the order comes from the
    // listing, not from the order of writing.
    writeBlock(framework, "b", "org.example.b");
    const QString a = writeBlock(framework, "A", "org.example.a");
    // Nested bundles follow their holder, in the order of the recursive listing.
    writeBlock(a + "/Contents/Resources", "Inner", "org.example.inner");
    writeBlock(a + "/Contents/Resources/deeper", "Deep", "org.example.deep");
    // A link back to the holder is listed but never entered.
    ASSERT_TRUE(QFile::link(a, a + "/Contents/Resources/loop"));
    // A plain file is no bundle and is left out of the expected list.
    writeFile(framework + "/notes.txt");
    writeBlock(user, "U1", "org.example.u1");
    writeBlock(extraFolder(), "X1", "org.example.x1");
    // Registers the extra folder, so its bundles join the listing after the framework and user
    // ones.
    LibController::addItemsInFolder(extraFolder());

    EXPECT_EQ(shortPaths(LibController::filteredPaths(), framework, user, extraFolder()),
              (QStringList{"F/A.cairn", "F/A.cairn/Contents/Resources/Inner.cairn",
                           "F/A.cairn/Contents/Resources/deeper/Deep.cairn", "F/b.cairn", "U/U1.cairn", "X/X1.cairn"}));
    // The list is kept until dropped.
    writeBlock(user, "U2", "org.example.u2");
    // U2 is on disk, but the kept list still has the six earlier entries.
    EXPECT_EQ(LibController::filteredPaths().size(), 6);
    LibController::clearFilteredPaths();
    // After clearFilteredPaths the next call lists the folders again and finds U2, seven in all.
    EXPECT_EQ(LibController::filteredPaths().size(), 7);
    // A missing folder lists nothing.
    EXPECT_TRUE(LibController::pathsInDirectory(framework + "/missing").isEmpty());
}

TEST_F(LibraryFolders, TheFirstUidWinsFrameworkThenUserThenExtraFolders)
{
    const QString inFramework = writeBlock(frameworkFolder(), "Same", "org.example.same");
    const QString inUser = writeBlock(userFolder(), "Same", "org.example.same");
    writeBlock(userFolder(), "Mine", "org.example.mine");
    writeBlock(extraFolder(), "Mine", "org.example.mine");
    const QString extraOnly = writeBlock(extraFolder(), "Extra", "org.example.extra");
    // Both extra bundles are counted, including Mine, whose uid the user folder already holds.
    EXPECT_EQ(LibController::addItemsInFolder(extraFolder()), 2);

    // "Same" lives in both the framework and the user folder, and the framework copy answers for
    // the uid.
    EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.same"))->path(), inFramework);
    EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.mine"))->path(),
              userFolder() + "/Mine.cairn");
    const auto extra = QJSlicesController::itemForUid(QStringLiteral("org.example.extra"));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->path(), extraOnly);
    // Only user-library blocks may be uninstalled.
    EXPECT_FALSE(extra->uninstallable());
    EXPECT_FALSE(QJSlicesController::itemForUid(QStringLiteral("org.example.same"))->uninstallable());
    // The user copy, loaded by its path, is uninstallable even though its uid resolves to the
    // framework copy.
    EXPECT_TRUE(QJSlice::sliceWithPath(inUser)->uninstallable());
    // One arranged item per uid: three titles for five bundles, in framework, user, extra order.
    EXPECT_EQ(titles(QJSlicesController::sharedLibController()->arrangedObjects()),
              (QStringList{"Same", "Mine", "Extra"}));
}

TEST_F(LibraryFolders, LookupByUid)
{
    writeBlock(frameworkFolder(), "A", "org.example.a");
    // A bundle without uid is listed but never found.
    writeBlock(frameworkFolder(), "NoUid", QVariantMap{{"title", "NoUid"}});

    struct Case
    {
        const char *what;
        QVariant uid;
        bool found;
    };
    // Only a listed text uid is found; null, a null string, the empty string and a number all find
    // nothing.
    const Case cases[] = {
        {"a listed uid", QStringLiteral("org.example.a"), true},
        {"an unknown uid", QStringLiteral("org.example.zzz"), false},
        {"null", QVariant(), false},
        {"a null text", QVariant(QString()), false},
        {"the empty text", QStringLiteral(""), false},
        {"not text", 42, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QJSlicesController::itemForUid(c.uid) != nullptr, c.found);
        // The base class has no shared list.
        EXPECT_EQ(LibController::itemForUid(c.uid), nullptr);
    }
    const auto shared = QJSlicesController::sharedLibController();
    // The shared list is one object until a reload.
    EXPECT_EQ(shared, QJSlicesController::sharedLibController());
    // A and NoUid are both arranged, though only A can be looked up.
    EXPECT_EQ(shared->arrangedObjects().size(), 2);

    // Until a reload the shared list keeps the library as it was.
    const QString bundleB = writeBlock(frameworkFolder(), "B", "org.example.b");
    // B is on disk but not found: neither the kept paths nor the shared list have changed.
    EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.b")), nullptr);
    LibController::clearFilteredPaths();
    // Reload after clearing the paths builds a new shared list that includes B, replacing the
    // object held in shared.
    QJSlicesController::reload();
    EXPECT_NE(QJSlicesController::itemForUid(QStringLiteral("org.example.b")), nullptr);
    EXPECT_NE(shared, QJSlicesController::sharedLibController());

    // An answer found before a change of the library is not given after it:
    // neither once the shared list lets go of its items, nor once the bundle
    // is gone and the library reloaded.
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "emptied");
        ASSERT_NE(QJSlicesController::itemForUid(QStringLiteral("org.example.a")), nullptr);
        ASSERT_NE(QJSlicesController::itemForUid(QStringLiteral("org.example.b")), nullptr);
        if (reload) {
            QDir(bundleB).removeRecursively();
            LibController::clearFilteredPaths();
            QJSlicesController::reload();
        } else {
            // Emptying the current shared list alone must make the lookup fail, though B's bundle
            // is still on disk.
            QJSlicesController::sharedLibController()->removeAllObjects();
        }
        EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.b")), nullptr);
        // The emptied round reloads afterwards, so the reload round starts with a and b listed
        // again.
        if (!reload)
            QJSlicesController::reload();
    }
}

TEST_F(LibraryFolders, EachListTypeHoldsItsUsableBlocks)
{
    writeBlock(frameworkFolder(), "Block", "org.example.block");
    writeBlock(frameworkFolder(), "Template", "org.example.template", {{"type", "template"}});
    writeBlock(frameworkFolder(), "User", "org.example.user", {{"type", "userCairn"}});
    writeBlock(frameworkFolder(), "Secret", "org.example.secret", {{"hidden", true}});
    // minAPIVersion 7 keeps Future out of every list and out of uid lookup, while Old at 6 stays
    // listed.
    writeBlock(frameworkFolder(), "Future", "org.example.future", {{"minAPIVersion", 7}});
    writeBlock(frameworkFolder(), "Old", "org.example.old", {{"minAPIVersion", 6}});

    struct Case
    {
        QString type;
        QStringList arranged;
        QStringList shown;
    };
    // An empty type lists every usable block. "cairn" leaves out Template but keeps User, and the
    // other two types hold only their own blocks.
    const Case cases[] = {
        {QString(), {"Block", "Old", "Secret", "Template", "User"}, {"Block", "Old", "Template", "User"}},
        {"cairn", {"Block", "Old", "Secret", "User"}, {"Block", "Old", "User"}},
        {"template", {"Template"}, {"Template"}},
        {"userCairn", {"User"}, {"User"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const auto list = filledList(c.type);
        EXPECT_EQ(titles(list->arrangedObjects()), c.arranged);
        // Hidden blocks are listed, so they can be found, but never shown.
        const auto groups = list->flexGroups();
        ASSERT_EQ(groups.size(), 1);
        // None of these blocks has a group, so all fall into the default group, titled "Other
        // Cairns" for these lists.
        EXPECT_EQ(groups.first()->title, "Other Cairns");
        EXPECT_EQ(titles(groups.first()->items), c.shown);
    }
    EXPECT_NE(QJSlicesController::itemForUid(QStringLiteral("org.example.secret")), nullptr);
    EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.future")), nullptr);

    // A plain list names its default group "Unititled".
    LibController plain;
    plain.update();
    // A plain LibController, after update, titles its default group "Unititled".
    EXPECT_EQ(plain.flexGroups().first()->title, "Unititled");
}

TEST_F(LibraryFolders, MediaListsBundleMediaThenPageImages)
{
    const QString bundle = writeBlock(frameworkFolder(), "Pictures", "org.example.pictures",
                                      {{"media", QVariantList{
                                                     QVariantMap{{"fileName", "one.png"}, {"group", "Shapes"}},
                                                     QVariantMap{{"filename", "two.png"}},
                                                     QVariantMap{{"fileName", "missing.png"}},
                                                     QVariantMap{{"fileName", "../../../escape.png"}},
                                                     QVariantMap{{"fileName", "/etc/passwd"}},
                                                     QVariantMap{{"group", "nameless"}},
                                                 }}});
    // Only one.png and two.png exist under Resources. The expected titles show that missing.png,
    // the names leading out of Resources, the absolute path and the nameless entry are not listed,
    // while two.png is found through its "filename" key.
    writeFile(bundle + "/Contents/Resources/one.png");
    writeFile(bundle + "/Contents/Resources/two.png");
    writeFile(bundle + "/escape.png");
    writeBlock(frameworkFolder(), "Plain", "org.example.plain");
    const QString photo = extraFolder() + "/photo.png";
    writeFile(photo);

    auto list = std::make_shared<QJSlicesController>();
    list->setLibType("media");
    QJLogCapture log;
    list->setImages(QList<QUrl>{QUrl::fromLocalFile(photo)});
    // Setting images must not start a library update, as no such log line appears.
    EXPECT_FALSE(log.contains("Updating the Cairns Library"));
    EXPECT_EQ(titles(list->arrangedObjects()), (QStringList{"one.png", "two.png", "photo.png"}));
    QStringList groups;
    for (const auto &item : list->arrangedObjects())
        groups << item->group();
    // A media entry's own group is used, "Images" stands in for entries without one, and page
    // images from setImages get "page".
    EXPECT_EQ(groups, (QStringList{"Shapes", "Images", "page"}));

    // Setting the images again replaces them: media have no duplicate test.
    list->setImages(QList<QUrl>{QUrl::fromLocalFile(photo)});
    EXPECT_EQ(list->arrangedObjects().size(), 3);
    // nullopt removes the page images, leaving the two bundle media.
    list->setImages(std::nullopt);
    EXPECT_EQ(list->arrangedObjects().size(), 2);
    LibController::addImagePath(QString());
    LibController::addImagePath(photo);
    list->update();
    EXPECT_EQ(list->arrangedObjects().size(), 5) << "update alone adds media again";
    list->setImages(QList<QUrl>());
}

TEST(QJMediaSlice, AnswersFromItsPictureFile)
{
    // The uid is the path itself and the title its file name; an empty second argument gives the
    // group "Images".
    const auto item = QJMediaSlice::mediaSliceWithPath("/pictures/photo.png", QString());
    EXPECT_EQ(item->uid(), "/pictures/photo.png");
    EXPECT_EQ(item->title(), "photo.png");
    EXPECT_EQ(item->type(), "media");
    EXPECT_EQ(item->group(), "Images");
    EXPECT_EQ(item->subtitle(), "   ");
    EXPECT_EQ(item->imagePath50(), "/pictures/photo.png");
    EXPECT_TRUE(item->usable());
    EXPECT_FALSE(item->hidden());
    EXPECT_FALSE(item->info().has_value());
    // A non-empty second argument becomes the group.
    EXPECT_EQ(QJMediaSlice::mediaSliceWithPath("/pictures/photo.png", "page")->group(), "page");
    // Equality follows the path, so the same file with a different group is equal.
    EXPECT_TRUE(item->isEqual(*QJMediaSlice::mediaSliceWithPath("/pictures/photo.png", "other")));
}

TEST_F(LibraryFolders, ClearRemovesEverythingUnderAnActiveSearch)
{
    writeBlock(frameworkFolder(), "Apple", "org.example.apple");
    writeBlock(userFolder(), "Berry", "org.example.berry");
    auto view = std::make_shared<RecordingListView>();
    auto list = std::make_shared<QJSlicesController>();
    list->setFlexView(view);
    list->update();
    // Asking for groups fills the cache, so the later filter change has cached groups to drop.
    list->groups();
    EXPECT_NE(list->arrangedItemForUid("org.example.berry"), nullptr);
    // "PP" matches "Apple" though the case differs, and does not match "Berry".
    list->setFilterPredicate(LibController::titleContains("PP"));
    // A list's lookup sees only the items its search shows.
    EXPECT_EQ(list->arrangedItemForUid("org.example.berry"), nullptr);
    EXPECT_FALSE(list->foundGroups().has_value()) << "a filter change drops the groups";
    EXPECT_EQ(view->calls.last(), "setNeedsRefresh:YES");
    EXPECT_EQ(titles(list->arrangedObjects()), QStringList{"Apple"});

    // Berry, filtered out, is removed by clear too; filling again after it is
    // gone from disk leaves no stale entry.
    QDir(userFolder() + "/Berry.cairn").removeRecursively();
    LibController::clearFilteredPaths();
    // clear empties the content, including items the filter hides.
    list->clear();
    EXPECT_TRUE(list->content().isEmpty());
    list->update();
    // With the paths cleared, filling again lists only what is still on disk.
    EXPECT_EQ(titles(list->content()), QStringList{"Apple"});
}

TEST_F(LibraryFolders, ColumnsAndUpdatesAvailable)
{
    // Columns come from the "CairnsLibraryViewMode" default, read here from an in-memory store.
    auto defaults = QJUserDefaults::makeInMemory();
    QJUserDefaults::setStandard(defaults);
    QJSlicesController list;
    auto view = std::make_shared<RecordingListView>();
    list.setFlexView(view);
    // Missing or 0 gives 1 column, 1 gives 3, 2 gives 4, and other values such as 5 or -1 fall
    // back to 1.
    const std::pair<QVariant, int> modes[] = {{QVariant(), 1}, {0, 1}, {1, 3}, {2, 4}, {5, 1}, {-1, 1}};
    for (const auto &[mode, columns] : modes) {
        defaults->setObject("CairnsLibraryViewMode", mode);
        EXPECT_EQ(list.columns(), columns) << mode.toString().toStdString();
    }
    list.setViewMode(2);
    EXPECT_EQ(QJSlicesController::viewMode(), 2);
    // setViewMode stores the mode and asks the view for one animated refresh of group controllers,
    // frames and bounds.
    EXPECT_EQ(view->calls,
              (QStringList{"animate 0.2 {", "refreshGroupControllers", "refreshFrames", "refreshBounds", "}"}));
    QJUserDefaults::setStandard(nullptr);

    struct Installing : QJLibraryActions
    {
        bool running = false;
        QStringList calls;
        bool installing() const override { return running; }
        void installSlice(const QString &uid) override { calls << "install " + uid; }
        void installSlices() override { calls << "install all"; }
        void checkSlices(bool force) override { calls << (force ? "check forced" : "check"); }
        void revealPath(const QString &path) override { calls << "reveal " + path; }
    };
    auto actions = std::make_shared<Installing>();
    QJLibraryActions::setShared(actions);
    const QString path = writeBlock(frameworkFolder(), "A", "org.example.a");
    list.update();
    // Updates are available only while some arranged item needs an update and no install is
    // running.
    EXPECT_FALSE(list.updatesAvailable());
    list.arrangedObjects().first()->setNeedsUpdate(true);
    EXPECT_TRUE(list.updatesAvailable());
    actions->running = true;
    EXPECT_FALSE(list.updatesAvailable()) << "not while an install runs";

    // Each action forwards to the shared QJLibraryActions: install the selected block's uid,
    // install all, a forced check, then reveal the block's path.
    list.doInstallUpdate();
    list.doInstallAllUpdates();
    list.doCheckForSliceUpdates();
    list.doShowInFinder();
    EXPECT_EQ(actions->calls, (QStringList{"install org.example.a", "install all", "check forced", "reveal " + path}));
    list.arrangedObjects().first()->setNeedsUpdate(false);
    QJLibraryActions::setShared(nullptr);
}

// Runs the main queue until the condition holds or a few seconds pass.
template <typename Condition>
bool waitFor(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    // Runs events in slices of 20 ms for at most 5000 ms, then checks once more, so a timeout
    // returns false.
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST_F(LibraryFolders, SelectionPostsOneNotificationOnTheMainThread)
{
    writeBlock(frameworkFolder(), "A", "org.example.a");
    writeBlock(frameworkFolder(), "B", "org.example.b");
    QStringList posted;
    QList<QThread *> threads;
    auto token = QJNotificationCenter::defaultCenter().addObserver(
        LibController::selectionChangedNotification(), nullptr, [&](const QJNotification &note) {
            // Records the title of the posted item, or "(none)" when the notification carries
            // none, and the thread it arrived on.
            const auto item = note.userInfo.value("object").value<LibController::Item>();
            posted << (item ? item->title() : QStringLiteral("(none)"));
            threads << QThread::currentThread();
        });

    auto view = std::make_shared<RecordingListView>();
    auto list = std::make_shared<QJSlicesController>();
    list->setFlexView(view);
    list->update();
    // Filling selects the first tile, posting one notification for A, and the view gets a refresh
    // before selectFirstTile.
    EXPECT_EQ(posted, QStringList{"A"});
    EXPECT_EQ(view->calls, (QStringList{"setNeedsRefresh:YES", "refreshFast", "selectFirstTile"}));

    view->calls.clear();
    list->selectObject(list->firstSelectedSlice());
    EXPECT_EQ(posted.size(), 1) << "selecting the selected item changes nothing";
    EXPECT_TRUE(view->calls.isEmpty());
    list->selectObject(list->arrangedObjects().at(1));
    EXPECT_EQ(posted, (QStringList{"A", "B"}));
    // Choosing B posts once more, and the view is told to deselect its tiles.
    EXPECT_EQ(view->calls, QStringList{"deselectAll"});
    EXPECT_EQ(list->firstSelectedObject()->title(), "B");

    // The shared list, first asked for on another thread, posts its one
    // notification on the main thread.
    posted.clear();
    threads.clear();
    // The lookup creates the shared list on this thread; its selection notification goes to the
    // main queue, so nothing arrives before events run.
    std::thread background([] { QJSlicesController::itemForUid(QStringLiteral("org.example.a")); });
    background.join();
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !posted.isEmpty(); }));
    // Running events once more shows that only one notification arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(posted, QStringList{"A"});
    EXPECT_EQ(threads.first(), QCoreApplication::instance()->thread());
}

TEST_F(LibraryFolders, ConcurrentFirstLookupsShareOneFilledList)
{
    for (int i = 0; i < 20; ++i)
        writeBlock(frameworkFolder(), QStringLiteral("B%1").arg(i), QStringLiteral("org.example.b%1").arg(i));
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<QJSlicesController>> seen(4);
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each of the four threads may be the first to ask, and all must find b19 and end up
            // with the same shared list.
            if (QJSlicesController::itemForUid(QStringLiteral("org.example.b19")))
                ++found;
            seen[t] = QJSlicesController::sharedLibController();
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(found, 4);
    for (const auto &list : seen)
        EXPECT_EQ(list, seen.front());
    // Runs the main queue so notifications queued while the shared list was filled off the main
    // thread are delivered within this test.
    QCoreApplication::processEvents();
}

TEST_F(LibraryFolders, UninstallMovesUserBlocksToTheTrashAndRefusesOthers)
{
    writeBlock(frameworkFolder(), "Built", "org.example.built");
    const QString mine = writeBlock(userFolder(), "Mine", "org.example.mine");
    auto view = std::make_shared<RecordingListView>();
    auto list = std::make_shared<QJSlicesController>();
    list->setFlexView(view);
    list->update();
    ASSERT_NE(QJSlicesController::itemForUid(QStringLiteral("org.example.mine")), nullptr);

    // Nothing selected: nothing to do.
    list->setSelectedObjects({});
    // With an empty selection doUninstall returns false.
    EXPECT_FALSE(list->doUninstall());
    // A framework block is refused, even without a menu to disable.
    list->selectObject(list->arrangedObjects().at(0));
    QJLogCapture log;
    // A framework block is refused with a logged message, and its bundle stays on disk.
    EXPECT_FALSE(list->doUninstall());
    EXPECT_TRUE(log.contains("cannot be uninstalled"));
    EXPECT_TRUE(QFileInfo::exists(list->arrangedObjects().at(0)->path()));

    list->selectObject(list->arrangedObjects().at(1));
    std::optional<bool> moved;
    view->calls.clear();
    // true means the move was started; the completion comes later on the main queue with the
    // result of the move.
    ASSERT_TRUE(list->doUninstall([&](bool result) { moved = result; }));
    EXPECT_FALSE(moved.has_value()) << "the completion runs on the main queue";
    ASSERT_TRUE(waitFor([&] { return moved.has_value(); }));
    EXPECT_TRUE(*moved);
    EXPECT_FALSE(QFileInfo::exists(mine));
    // After the move the content loses Mine, the view is asked to refresh, and uid lookup no
    // longer finds it.
    EXPECT_EQ(titles(list->content()), QStringList{"Built"});
    EXPECT_EQ(view->calls.last(), "setNeedsRefresh:YES");
    EXPECT_EQ(QJSlicesController::itemForUid(QStringLiteral("org.example.mine")), nullptr);
}

TEST_F(LibraryFolders, LaunchURLOpensOnlyWebAddresses)
{
    struct Recording : QJURLOpener
    {
        QStringList opened;
        bool openURL(const QUrl &url) override
        {
            opened << url.toString();
            return true;
        }
    };
    auto opener = std::make_shared<Recording>();
    QJURLOpener::setShared(opener);
    // Only the http and https addresses reach the opener; file, javascript, plain paths, smb and
    // the empty string are ignored.
    for (const char *address : {"https://example.org/help", "http://example.org/info", "file:///usr/bin/xterm",
                                "javascript:alert(1)", "/usr/share/applications/evil.desktop", "smb://host/share"})
        QJSlicesController::launchURL(QString::fromLatin1(address));
    QJSlicesController::launchURL(QString());

    writeBlock(frameworkFolder(), "A", "org.example.a",
               {{"helpURL", "https://example.org/a/help"}, {"infoURL", "file:///etc/passwd"}});
    auto list = filledList();
    // Help opens the block's https helpURL, while its file-scheme infoURL is ignored like the
    // addresses above.
    list->doWebHelp();
    list->doWebInfo();
    QJURLOpener::setShared(nullptr);
    EXPECT_EQ(opener->opened,
              (QStringList{"https://example.org/help", "http://example.org/info", "https://example.org/a/help"}));
}

TEST_F(LibraryFolders, MakePathKeepsExistingEntries)
{
    const QString file = extraFolder() + "/file";
    writeFile(file);
    QJLogCapture log;
    // An existing file is left as it is, not replaced by a folder.
    LibController::makePath(file);
    EXPECT_TRUE(QFileInfo(file).isFile());
    LibController::makePath(extraFolder() + "/a/b");
    EXPECT_TRUE(QFileInfo(extraFolder() + "/a/b").isDir());
    // A folder cannot be made below a file; the failure is logged.
    LibController::makePath(file + "/under-a-file");
    EXPECT_TRUE(log.contains("Couldn't create folder: 0"));
    // The library folder is the rwPath folder plus "/Cairns", and the images folder exists by this
    // point.
    EXPECT_EQ(LibController::libPath(), LibController::rwPath() + "/Cairns");
    EXPECT_TRUE(QFileInfo(LibController::imagesPath()).isDir());
}

} // namespace
