/*
 * Tests opening a saved page container into a QJSandwich store and saving it back. Opening copies
 * the files, dictionary and sub-containers, unarchives the "cairns" entry into settings, root node
 * and properties, and logs each stage. Saving writes a new container into a fresh destination
 * folder that replaces the previous one, finding deleted files in earlier containers. The tests
 * also cover failed saves, unreadable archives and where folders may be deleted. A test root class
 * is registered with the archive registry once per suite so that saved roots decode to a type the
 * tests can inspect.
 */
#include "QJSandwichTestSupport.h"

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "page/QJSandwichException.h"
#include "support/QJPlistKeys.h"

#include <QFileInfo>

#include <plist/plist.h>

#include <type_traits>
#include <unistd.h>

namespace {

struct QJNoExtraBase
{
};

// A page root that archives one marker, registered under its own class name
// with the page root in its chain. It takes the archive base only while the
// node classes do not have it themselves.
class QJTestArchivedTop
    : public QJTopNode,
      public std::conditional_t<std::is_base_of_v<QJArchivedObject, QJTopNode>, QJNoExtraBase, QJArchivedObject>
{
public:
    explicit QJTestArchivedTop(Key key) : QJTopNode(key) {}

    // Class names from most to least derived; the registry matches archived objects against this
    // chain.
    static QStringList chain()
    {
        return {QStringLiteral("QJTestArchivedTop"), QStringLiteral("QJTopNode"), QStringLiteral("QJNodeContainer"),
                QStringLiteral("QJNode"), QStringLiteral("NSObject")};
    }
    static void registerOnce()
    {
        // A function-local static makes the registration run once however many tests call it. The
        // factory makes a fresh node and casts it to the archive base.
        static const bool registered = QJArchiveClassRegistry::shared().registerClass(chain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJTestArchivedTop>());
        });
        ASSERT_TRUE(registered);
    }

    QStringList classChain() const { return chain(); }
    // Only the marker is archived, under the key "marker".
    void encodeWithCoder(QJKeyedArchiver &coder) const { coder.encodeObject(QVariant(marker), "marker"); }
    bool initWithCoder(QJKeyedUnarchiver &coder)
    {
        // Decoding accepts only an NSString for the marker; the node always reports success.
        marker = coder.decodeObject("marker", {QStringLiteral("NSString")}).toString();
        return true;
    }

    QString marker;
};

// Builds a keyed archive with the top-level keys settings, root and properties, in that order,
// shaped like a page's "cairns" entry.
QByteArray cairnsArchive(const QVariant &settings, const QVariant &root, const QVariant &properties)
{
    QJKeyedArchiver coder;
    coder.encodeObject(settings, "settings");
    coder.encodeObject(root, "root");
    coder.encodeObject(properties, "properties");
    return coder.finishEncoding();
}

// Parses a binary plist with libplist and answers the keys of its "$top" dictionary, freeing the
// parsed tree before returning.
QStringList topKeys(const QByteArray &archive)
{
    plist_t plist = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &plist);
    const QStringList keys = plistDictKeys(plist_dict_get_item(plist, "$top"));
    plist_free(plist);
    return keys;
}

// Answers none from the one step it is told to fail.
class QJFailingSandwich : public QJSandwich
{
public:
    // The name of the one save step that should answer none; any other value lets every step run
    // normally.
    QString failing;

protected:
    // Each override compares failing with its own step name and otherwise defers to QJSandwich's
    // step.
    QUrl createDestinationDir() override
    {
        return failing == QLatin1String("nil destination") ? QUrl() : QJSandwich::createDestinationDir();
    }
    QByteArray archivedCairnsData() const override
    {
        return failing == QLatin1String("nil data") ? QByteArray() : QJSandwich::archivedCairnsData();
    }
    std::optional<RMSandwichFilling::Files> filesForSave(const QUrl &destination) override
    {
        return failing == QLatin1String("nil files") ? std::nullopt : QJSandwich::filesForSave(destination);
    }
    std::shared_ptr<RMSandwichFilling> fillingForSave(const QVariantMap &dictionary, const RMSandwichFilling::Files &files,
                                                      const RMSandwichFilling::Subsandwiches &subsandwiches) override
    {
        return failing == QLatin1String("nil filling") ? nullptr
                                                       : QJSandwich::fillingForSave(dictionary, files, subsandwiches);
    }
    std::shared_ptr<RMSandwich> sandwichForSave(const QString &type,
                                                const std::shared_ptr<RMSandwichFilling> &filling) override
    {
        return failing == QLatin1String("nil sandwich") ? nullptr : QJSandwich::sandwichForSave(type, filling);
    }
};

// Fixture that builds saved pages and opens them, keeping every opened store so each is cleaned
// up.
class QJSandwichStore : public testing::Test
{
protected:
    // Runs before any test in the suite, so saved roots decode as QJTestArchivedTop.
    static void SetUpTestSuite() { QJTestArchivedTop::registerOnce(); }

    // A saved page: settings, a root with a marker, global values, an image,
    // a saved log and a sub-container.
    std::shared_ptr<RMSandwich> savedPage(const QVariant &version = 5)
    {
        // The root's marker is what later tests read back to prove the root survived a save and
        // reopen.
        auto root = QJNode::make<QJTestArchivedTop>();
        root->marker = QStringLiteral("saved root");
        auto page = RMSandwich::sandwichWithType(QStringLiteral("page"));
        // The dictionary holds a title and the "cairns" archive bytes: settings with width 800,
        // the root, and a properties map under "g1".
        page->setDictionary({{QStringLiteral("title"), QStringLiteral("Home")},
                             {QStringLiteral("cairns"),
                              cairnsArchive(QVariantMap{{QStringLiteral("width"), 800}},
                                            QJArchivedObject::toVariant(root),
                                            QVariantMap{{QStringLiteral("g1"), QVariantMap{{QStringLiteral("k"), 1}}}})}});
        // An invalid version leaves the key out altogether, for the "absent" case.
        if (version.isValid())
            page->setDictionaryObject(version, QStringLiteral("version"));
        page->setFile(sources.file(QStringLiteral("a.png"), "image a"), QStringLiteral("a.png"));
        page->setFile(sources.file(QStringLiteral("saved-log"), "an earlier session\n"), QStringLiteral("log.txt"));
        // The fixture's own sub-container is used, so tests can compare it by identity after
        // opening.
        page->setSubsandwich(sub, QStringLiteral("sub"));
        return page;
    }

    std::shared_ptr<QJSandwich> open(const std::shared_ptr<RMSandwich> &page, int build = 100)
    {
        // Opened as running version "2.0" with the given build. EXPECT is used rather than ASSERT
        // because this helper returns a value.
        auto store = QJSandwich::sandwichWithRMSandwich(page, QStringLiteral("2.0"), build);
        EXPECT_TRUE(store);
        if (store)
            opened.push_back(store);
        return store;
    }

    // Stores are cleaned only here, so each one's folders last until the test ends.
    void TearDown() override
    {
        for (const auto &store : opened)
            store->cleanup();
    }

    QJScratchFolder sources;
    std::shared_ptr<RMSandwich> sub = RMSandwich::sandwichWithType(QStringLiteral("sub"));
    std::vector<std::shared_ptr<QJSandwich>> opened;
};

} // namespace

TEST_F(QJSandwichStore, openReadsTheContainerIntoTheStore)
{
    const auto page = savedPage();
    const auto store = open(page);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->originalSandwich(), page);
    // The "cairns" entry is consumed while opening and does not stay in the dictionary, but the
    // version does.
    EXPECT_EQ(store->dictionary(), (QVariantMap{{QStringLiteral("title"), QStringLiteral("Home")}, {QStringLiteral("version"), 5}}));
    EXPECT_EQ(store->version(), QVariant(5));
    EXPECT_EQ(store->topSettings(), (QVariantMap{{QStringLiteral("width"), 800}}));
    EXPECT_EQ(store->topProperties(), (QVariantMap{{QStringLiteral("g1"), QVariantMap{{QStringLiteral("k"), 1}}}}));
    const auto root = std::dynamic_pointer_cast<QJTestArchivedTop>(store->topNode());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->marker, QStringLiteral("saved root"));
    EXPECT_FALSE(store->isCairnsDamaged());
    // Files are copied into the store's working folder, not referenced in the source folder.
    EXPECT_EQ(store->files().keys(), QStringList({QStringLiteral("a.png"), QStringLiteral("log.txt")}));
    EXPECT_EQ(readAll(store->files().value(QStringLiteral("a.png")).toLocalFile()), QByteArray("image a"));
    EXPECT_EQ(QFileInfo(store->files().value(QStringLiteral("a.png")).toLocalFile()).absolutePath(), store->url().toLocalFile());
    EXPECT_EQ(store->subsandwiches().value(QStringLiteral("sub")), sub);

    EXPECT_TRUE(store->log().startsWith(QStringLiteral("an earlier session\n")));
    // The saved log comes first, then the open banners and one banner per stage in this order,
    // including the build comparison (saved 5, running 100).
    EXPECT_TRUE(logHasInOrder(
        *store,
        {QStringLiteral("\nQJSandwich::initWithRMSandwich: --------------------------------- open ---------------------------------\n"),
         QStringLiteral("\nQJSandwich::initWithRMSandwich: - - Cairns v2.0 (100) - "),
         QStringLiteral("\nQJSandwich::initWithRMSandwich: ------------------------------------------------------------------------\n"),
         QStringLiteral("\n########  copy files to qjSandwich  ########\n"),
         QStringLiteral("\n########  copy dictionary to qjSandwich  ########\n"),
         QStringLiteral("\n########  unarchive cairns data from sandwich  ########\n"),
         QStringLiteral("\nQJSandwich::initWithRMSandwich: file saved with Cairns build #5 opened with build #100\n"),
         QStringLiteral("\n########  copy subsandwiches to qjSandwich  ########\n"),
         QStringLiteral("\n########  done creating qjSandwich  ########\n")}));
    // Description is the working folder path, a newline, then the described file map.
    EXPECT_EQ(store->description(),
              QStringLiteral("sandwich: %1\n%2").arg(store->url().toLocalFile(), QJSandwich::describe(store->files())));
    // A store never initialised describes itself without a folder.
    EXPECT_EQ(QJSandwich().description(), QStringLiteral("uninitialized sandwich"));
}

TEST_F(QJSandwichStore, savingWithoutChangesGivesTheSameContainerWithTheRunningBuild)
{
    const auto store = open(savedPage());
    ASSERT_TRUE(store);
    // A save returns a new container, which becomes lastSandwich.
    const auto saved = store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.1"), 101);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type(), QStringLiteral("page"));
    EXPECT_EQ(store->lastSandwich(), saved);

    const QVariantMap dictionary = saved->dictionary();
    EXPECT_EQ(dictionary.keys(), QStringList({QStringLiteral("cairns"), QStringLiteral("title"), QStringLiteral("version")}));
    // The version written is the running build 101 as an integer, not the opened 5.
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).typeId(), QMetaType::Int);
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).toInt(), 101);
    const QByteArray cairns = dictionary.value(QStringLiteral("cairns")).toByteArray();
    // The rebuilt "cairns" archive keeps the order settings, root, properties.
    EXPECT_EQ(topKeys(cairns), QStringList({QStringLiteral("settings"), QStringLiteral("root"), QStringLiteral("properties")}));

    // Every saved file lies in the save's destination folder.
    EXPECT_EQ(saved->files().keys(), QStringList({QStringLiteral("a.png"), QStringLiteral("log.txt")}));
    for (const QString &path : saved->files())
        EXPECT_EQ(QFileInfo(path).absolutePath(), store->destinationUrl().toLocalFile());
    EXPECT_EQ(saved->subsandwiches(), store->subsandwiches());
    const QString log = QString::fromUtf8(readAll(saved->files().value(QStringLiteral("log.txt"))));
    EXPECT_TRUE(log.startsWith(QStringLiteral("an earlier session\n")));
    // The saved log.txt stops right after the save banner's last line; what the store logs
    // afterwards is not in that file.
    EXPECT_TRUE(log.endsWith(
        QStringLiteral("QJSandwich::RMSandwichWithType: --------------------------------- save ---------------------------------\n")));
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("\n########  creating rmSandwich for save  ########\n"),
                                       QStringLiteral("\n########  qjSandwich check integrity  ########\n"),
                                       QStringLiteral("\nQJSandwich::RMSandwichWithType: -------------------------"),
                                       QStringLiteral("\nQJSandwich::RMSandwichWithType: - - Cairns v2.1 (101) - "),
                                       QStringLiteral(" save ---------------------------------\n")}));

    // The saved container opens to the same page.
    const auto reopened = open(saved, 101);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->topSettings(), store->topSettings());
    EXPECT_EQ(reopened->topProperties(), store->topProperties());
    const auto root = std::dynamic_pointer_cast<QJTestArchivedTop>(reopened->topNode());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->marker, QStringLiteral("saved root"));
    EXPECT_TRUE(reopened->log().startsWith(log));
}

// Shows that a second save replaces the first destination folder, and that files deleted from the
// working folder are found in the earlier containers.
TEST_F(QJSandwichStore, secondSaveReplacesTheFirstAndFindsDeletedFilesInIt)
{
    const auto page = savedPage();
    const auto store = open(page);
    ASSERT_TRUE(store);
    // b.png and c.png exist only in the working store before the first save.
    store->setFile(sources.url(QStringLiteral("b.png"), "image b"), QStringLiteral("b.png"));
    store->setFile(sources.url(QStringLiteral("c.png"), "image c"), QStringLiteral("c.png"));
    store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100);
    // Kept so the test can check that the second save removes this folder.
    const QString firstFolder = store->destinationUrl().toLocalFile();

    // a.png is still in the opened container; b.png only in the first save;
    // c.png nowhere once its working copy and the first save are gone.
    QFile::remove(store->files().value(QStringLiteral("a.png")).toLocalFile());
    // Working copies are gone, so the second save must look in the containers. a.png is still in
    // the opened container, b.png only in the first save, and c.png in neither.
    QFile::remove(store->files().value(QStringLiteral("b.png")).toLocalFile());
    QFile::remove(store->files().value(QStringLiteral("c.png")).toLocalFile());
    QFile::remove(firstFolder + QStringLiteral("/a.png"));
    QFile::remove(firstFolder + QStringLiteral("/c.png"));
    // The last saved container is the first save, so b.png is found in its folder just before that
    // folder is deleted.
    const auto second = store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100);
    ASSERT_TRUE(second);

    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    // c.png had no copy anywhere and is left out of the second save and dropped from files().
    EXPECT_EQ(second->files().keys(), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("log.txt")}));
    for (const QString &path : second->files())
        EXPECT_EQ(QFileInfo(path).absolutePath(), store->destinationUrl().toLocalFile());
    EXPECT_EQ(readAll(second->files().value(QStringLiteral("a.png"))), QByteArray("image a"));
    EXPECT_EQ(readAll(second->files().value(QStringLiteral("b.png"))), QByteArray("image b"));
    EXPECT_FALSE(store->files().contains(QStringLiteral("c.png")));
}

// Builds are compared only when the saved version is an integer and the running build is nonzero.
// A "200" string, a boolean or a missing version skip the comparison. The "old version" line
// appears only when the saved build is higher than the running one: 200 against 100, not 100
// against 100 or 7.
TEST_F(QJSandwichStore, openComparesBuildsOnlyForANumericVersionAndARunningBuild)
{
    const struct
    {
        const char *what;
        QVariant version;
        int build;
        bool compared;
        bool older;
    } cases[] = {
        {"newer document", 200, 100, true, true},
        {"same build", 100, 100, true, false},
        {"older document", 7, 100, true, false},
        {"running build 0", 200, 0, false, false},
        {"numeric string", QStringLiteral("200"), 100, false, false},
        {"boolean", true, 100, false, false},
        {"absent", QVariant(), 100, false, false},
    };
    for (const auto &c : cases) {
        const auto store = open(savedPage(c.version), c.build);
        ASSERT_TRUE(store) << c.what;
        // One comparison line when compared, none otherwise.
        EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::initWithRMSandwich: file saved with Cairns build #")).size(),
                  c.compared ? 1 : 0)
            << c.what;
        EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::initWithRMSandwich: initWithRMSandwich: old version")).size(),
                  c.older ? 1 : 0)
            << c.what;
        // The root still decodes in every case, so an odd version never blocks opening.
        EXPECT_TRUE(store->topNode()) << c.what;
    }
}

// An unreadable "cairns" entry still opens, with a null root. A missing entry or one that archives
// only nulls counts as not damaged. Garbage, a truncated archive, a non-data value, a root of the
// wrong kind, or a null root beside other objects count as damaged.
TEST_F(QJSandwichStore, anUnreadableCairnsOpensWithANullRoot)
{
    const struct
    {
        const char *what;
        QVariant cairns;
        bool damaged;
    } cases[] = {
        {"absent", QVariant(), false},
        {"garbage", QByteArray("bplist00 not really"), true},
        {"truncated", cairnsArchive(QVariantMap(), QVariant(), QVariantMap()).left(40), true},
        {"not data", QStringLiteral("cairns"), true},
        {"root of another kind", cairnsArchive(QVariantMap(), QStringLiteral("root"), QVariantMap()), true},
        // A save always writes the page root: objects without one are damage.
        {"null root beside other objects", cairnsArchive(QVariantMap(), QVariant(), QVariantMap()), true},
        {"nothing archived", cairnsArchive(QVariant(), QVariant(), QVariant()), false},
    };
    for (const auto &c : cases) {
        auto page = RMSandwich::sandwichWithType(QStringLiteral("page"));
        page->setDictionary({{QStringLiteral("title"), QStringLiteral("t")}});
        // An invalid cairns value leaves the key out, for the "absent" case.
        if (c.cairns.isValid())
            page->setDictionaryObject(c.cairns, QStringLiteral("cairns"));
        const auto store = open(page);
        ASSERT_TRUE(store) << c.what;
        EXPECT_FALSE(store->topNode()) << c.what;
        EXPECT_EQ(store->isCairnsDamaged(), c.damaged) << c.what;
        // The entry never stays in the dictionary, whether or not it could be read.
        EXPECT_FALSE(store->dictionary().contains(QStringLiteral("cairns"))) << c.what;
        // The page still saves, with the null root written as none.
        EXPECT_TRUE(store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100)) << c.what;
    }
}

// A failure at any save step throws a QJSandwichException carrying the step name and the reason
// "RMSandwichWithType: <step>". The folders, destination, last container and file map stay as the
// first successful save left them.
TEST_F(QJSandwichStore, aFailedSaveThrowsItsNameAndReasonAndLeavesNoTrace)
{
    const char *const names[] = {"nil destination", "nil data", "nil files", "nil filling", "nil sandwich"};
    for (const char *name : names) {
        // Made with make_shared rather than QJSandwich::make, so init() must be called by hand
        // before use.
        auto store = std::make_shared<QJFailingSandwich>();
        // ASSERT stops the test if init fails, since later steps need a working folder.
        ASSERT_TRUE(store->init());
        opened.push_back(store);
        store->setFile(sources.url(QStringLiteral("a.png")), QStringLiteral("a.png"));
        const auto first = store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100);
        const QUrl destination = store->destinationUrl();
        const QJSandwich::FileMap files = store->files();
        // Snapshot of the store folders after a good save, compared after the failing one to show
        // no new folder is left behind.
        const QStringList folders = storeFolders();

        // Set only after the first save, so that save still succeeds.
        store->failing = QString::fromUtf8(name);
        const QString reason = QStringLiteral("RMSandwichWithType: ") + QString::fromUtf8(name);
        // The catch accepts only QJSandwichException. Any other exception leaves this test, and a
        // save that returns normally is reported by ADD_FAILURE.
        try {
            store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100);
            ADD_FAILURE() << name << " did not throw";
        } catch (const QJSandwichException &error) {
            EXPECT_EQ(error.name(), QString::fromUtf8(name));
            EXPECT_EQ(error.reason(), reason);
        }
        // Each state check runs whether or not the save threw.
        EXPECT_EQ(storeFolders(), folders) << name;
        EXPECT_EQ(store->destinationUrl(), destination) << name;
        EXPECT_EQ(store->lastSandwich(), first) << name;
        EXPECT_EQ(store->files(), files) << name;
        EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::RMSandwichWithType: ") + reason).size(), 1) << name;
    }
}

// setDestinationUrl deletes the previous destination only when it is a real folder inside the
// cache folder. It removes links inside it without following them, and it leaves alone a link in
// the cache folder that stands for a folder.
TEST_F(QJSandwichStore, storeFoldersAreDeletedOnlyInsideTheCacheFolderAndNeverThroughLinks)
{
    auto store = QJSandwich::make();
    ASSERT_TRUE(store);
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("########  Init  ########\n")}));
    const QString outside = sources.path() + QStringLiteral("/outside");
    QDir().mkdir(outside);
    sources.file(QStringLiteral("outside/keep"));

    // A folder outside the cache folder is never deleted.
    store->setDestinationUrl(QUrl::fromLocalFile(outside));
    // Replacing the outside folder as destination does not delete it, because it lies outside the
    // cache folder.
    store->setDestinationUrl(QUrl());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));

    // A save folder holding a link out is deleted without following the link.
    const QUrl inside = QJSandwich::createTempDir();
    ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(inside.toLocalFile() + QStringLiteral("/out")).constData());
    // Setting the same URL twice keeps the folder; only a change of destination deletes the old
    // one.
    store->setDestinationUrl(inside);
    store->setDestinationUrl(inside);
    EXPECT_TRUE(QFileInfo::exists(inside.toLocalFile()));
    // A link in the cache folder standing in for a save folder is left alone.
    const QString link = QJSandwich::cachePath() + QStringLiteral("/link-folder");
    ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(link).constData());
    // Switching away deletes the inside folder, but the outside folder it linked to keeps its
    // file.
    store->setDestinationUrl(QUrl::fromLocalFile(link));
    EXPECT_FALSE(QFileInfo::exists(inside.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));

    const QString working = store->url().toLocalFile();
    // cleanup removes the working folder and clears both URLs. The link in the cache folder
    // survives, and the test removes it by hand.
    store->cleanup();
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_TRUE(store->url().isEmpty());
    EXPECT_TRUE(store->destinationUrl().isEmpty());
    QFile::remove(link);
}

// TMPDIR is pointed at a fresh empty folder during a save. The folder must be empty afterwards,
// and the saved container must still list log.txt.
TEST_F(QJSandwichStore, theTemporaryLogFileIsRemovedOnceStored)
{
    QTemporaryDir temporary;
    // Both whether TMPDIR was set and its old value are kept, so it can be restored or unset
    // exactly as before.
    const bool hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto store = open(savedPage());
    ASSERT_TRUE(store);
    const auto saved = store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("2.0"), 100);
    // Checked while TMPDIR still points at the test folder.
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    if (hadTemporary)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(saved->files().contains(QStringLiteral("log.txt")));
}
