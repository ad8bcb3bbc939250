/*
 * Tests the page plugin's process-wide page registry, its identity and view-mode reads, the path
 * values that a page and an attached node derive from export parameters, the page's temporary
 * files folder, asset export, and the bundled framework resources. The helpers at the top build a
 * page with a host page ID, read the registry with an absent list taken as empty, and point TMPDIR
 * elsewhere for the length of one scope. The registry outlives each test, so any test that
 * registers a page removes it again before it ends. The file-system tests work inside a fresh
 * QTemporaryDir from the QJPageFiles fixture, and the path expectations come from a table that a
 * parameterized suite runs once per row.
 */
#include "page/QJCairnsKitPlugin.h"

#include "foundation/QJLog.h"
#include "foundation/QJStandardPaths.h"
#include "foundation/QJUserDefaults.h"
#include "host/RWExportParameters.h"
#include "host/RWPage.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNode.h"
#include "support/QJTableTestNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Builds the page through createWithSandwich(nullptr), which the registry tests show is not
// registered, then sets the host page's ID so that pageID and the derived file names are known,
// e.g. ID "7" gives cairns_page_7.css.
std::shared_ptr<QJCairnsKitPlugin> pageWithID(const QString &pageID)
{
    auto page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    page->hostPage()->setPageID(pageID);
    return page;
}

// The registered pages; none before the first add counts as none here.
QJCairnsKitPlugin::PageList registered()
{
    // allPages returns no value until the first page is added, and value_or turns that into an
    // empty list so callers can use contains and indexOf directly.
    return QJCairnsKitPlugin::allPages().value_or(QJCairnsKitPlugin::PageList());
}

// Truncate makes the file hold exactly the given bytes even when it already existed. ASSERT_TRUE
// inside a void helper only returns from the helper, so the calling test keeps running after a
// failed open.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(contents);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file never matches
    // non-empty expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the system temporary folder somewhere else for the test's duration.
class TemporaryFolderOverride
{
public:
    // Both the value and whether TMPDIR was set at all are recorded, because an unset variable and
    // an empty one differ; the destructor restores whichever state was there before.
    explicit TemporaryFolderOverride(const QString &folder)
        : m_old(qgetenv("TMPDIR")), m_hadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride()
    {
        if (m_hadOld)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Registry ---------------------------------------------------------------------

TEST(QJCairnsKitPluginRegistry, IsNullBeforeTheFirstAddAndEmptyAfterTheLastRemove)
{
    // The registry lives for the process, so its first state is checked in a
    // fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT runs the block in a child process, so that process's registry has never been
    // touched. Every check is folded into one flag, and std::_Exit skips destructors and atexit
    // handlers so that the exit code alone carries the result. The code is 0 only if allPages was
    // absent before make, held exactly the new page afterwards, and was an empty list, not absent,
    // after removePage.
    EXPECT_EXIT(
        {
            bool ok = !QJCairnsKitPlugin::allPages().has_value();
            {
                const auto page = QJCairnsKitPlugin::make();
                const auto pages = QJCairnsKitPlugin::allPages();
                ok = ok && pages.has_value() && pages->size() == 1 && pages->first() == page;
                QJCairnsKitPlugin::removePage(page);
            }
            const auto after = QJCairnsKitPlugin::allPages();
            ok = ok && after.has_value() && after->isEmpty();
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(QJCairnsKitPluginRegistry, KeepsOrderAndRemovesEveryCopyOfAPage)
{
    // make registers each page, and addPage then appends first again without removing the
    // duplicate.
    const auto first = QJCairnsKitPlugin::make();
    const auto second = QJCairnsKitPlugin::make();
    QJCairnsKitPlugin::addPage(first);
    const auto pages = registered();
    // Taking mid from the first index of first skips pages that other tests left behind; the tail
    // is expected to be first, second, first.
    EXPECT_EQ(pages.mid(pages.indexOf(first)), (QJCairnsKitPlugin::PageList{first, second, first}));

    // One removePage call is expected to drop both entries for first while leaving second in
    // place.
    QJCairnsKitPlugin::removePage(first);
    EXPECT_FALSE(registered().contains(first));
    EXPECT_TRUE(registered().contains(second));
    QJCairnsKitPlugin::removePage(second);
}

TEST(QJCairnsKitPluginRegistry, PagesForADocumentStoreAreNotRegistered)
{
    // A page built for a document store must not appear in the registry.
    const auto page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    EXPECT_FALSE(registered().contains(page));
}

TEST(QJCairnsKitPluginRegistry, ADestroyedPageLeavesTheRegistryAndOthersStay)
{
    const auto kept = QJCairnsKitPlugin::make();
    auto dropped = QJCairnsKitPlugin::make();
    // dropped now has two registry entries, one from make and one from addPage, yet the test's
    // shared_ptr is expected to be its only owner.
    QJCairnsKitPlugin::addPage(dropped);
    // The raw address is kept only to compare against after destruction and is never dereferenced.
    const QJCairnsKitPlugin *address = dropped.get();
    dropped.reset();
    // After reset, no entry may carry the destroyed page's address, so the registry must not keep
    // the page alive.
    for (const auto &page : registered())
        EXPECT_NE(page.get(), address);
    EXPECT_TRUE(registered().contains(kept));
    QJCairnsKitPlugin::removePage(kept);
}

TEST(QJCairnsKitPluginRegistry, APageMadeOnAWorkerThreadIsRegisteredOnTheMainThread)
{
    std::shared_ptr<QJCairnsKitPlugin> page;
    // done is atomic because the worker writes it while the main thread polls it; page itself is
    // read only after join, which orders the worker's write before that read.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        page = QJCairnsKitPlugin::make();
        done = true;
    });
    // Registration is expected to happen on the main thread, so the main thread keeps handling
    // events, for at most 10 ms per pass, while it waits for the worker.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(registered().contains(page));
    QJCairnsKitPlugin::removePage(page);
}

// Identity and view mode -------------------------------------------------------

TEST(QJCairnsKitPlugin, IdentityComesFromTheHostAndTheGuidIsKept)
{
    const auto page = pageWithID(QStringLiteral("42"));
    EXPECT_EQ(page->pageID(), QStringLiteral("42"));
    // The guid is non-empty, stays the same across calls, and differs between two pages with the
    // same page ID.
    EXPECT_FALSE(page->guid().isEmpty());
    EXPECT_EQ(page->guid(), page->guid());
    EXPECT_NE(page->guid(), pageWithID(QStringLiteral("42"))->guid());
    // versionString is expected to be empty but not null; the next line tells the two cases apart.
    EXPECT_EQ(page->versionString(), QStringLiteral(""));
    EXPECT_FALSE(page->versionString().isNull());
    EXPECT_FALSE(page->hasDocument());
}

TEST(QJCairnsKitPlugin, ViewModeReadsItsUserDefaultAndSettingItChangesNothingYet)
{
    // An in-memory defaults store stands in for the real one so the test reads and writes no real
    // settings; it is cleared again at the end.
    QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
    const auto page = pageWithID(QStringLiteral("1"));
    // With the cairnsEditViewMode key unset the page answers 2. It reads the key on each call, so
    // setting it to 3 shows at once, while setViewMode(1) leaves the answer at 3.
    EXPECT_EQ(page->viewMode(), 2u);
    QJUserDefaults::standard().setObject(QStringLiteral("cairnsEditViewMode"), 3);
    EXPECT_EQ(page->viewMode(), 3u);
    page->setViewMode(1);
    EXPECT_EQ(page->viewMode(), 3u);
    QJUserDefaults::setStandard(nullptr);
}

TEST(QJCairnsKitPlugin, TheEditorLinkDoesNotOwnTheEditor)
{
    // Smallest concrete editor: root is the only member overridden, and it has nothing loaded.
    class Editor : public QJPreviewEditor
    {
    public:
        std::shared_ptr<QJTopNode> root() const override { return nullptr; }
    };
    const auto page = pageWithID(QStringLiteral("1"));
    EXPECT_EQ(page->nodeController(), nullptr);
    auto editor = std::make_shared<Editor>();
    page->setNodeController(editor);
    EXPECT_EQ(page->nodeController(), editor);
    // Dropping the test's only shared_ptr must make nodeController return null, so the page holds
    // the editor without owning it.
    editor.reset();
    EXPECT_EQ(page->nodeController(), nullptr);
}

// Path rules -------------------------------------------------------------------

// Export parameters, each value as given (std::nullopt: not set, so null).
struct GivenParams
{
    // Each unset optional becomes a null QString in makeParams.
    std::optional<QString> location;
    std::optional<QString> filesFolderName;
    std::optional<QString> pluginCommonPath;
    std::optional<QString> themeCommonPath;
    std::optional<QString> resourcesFolderName; // answered when set, even as null
    std::optional<QString> assetsFolderName;    // answered when set; null leaves the entry out
};

// The four plain strings go in as null when unset. resourcesFolderName is passed on as an
// optional, so unset, null and "" stay distinct. For assetsFolderName, unset means the parameters
// do not answer it, null means they answer without an entry, and any other value is answered and
// stored.
std::shared_ptr<RWExportParameters> makeParams(const GivenParams &given)
{
    auto params = std::make_shared<RWExportParameters>();
    params->setLocation(given.location.value_or(QString()));
    params->setFilesFolderName(given.filesFolderName.value_or(QString()));
    params->setPluginCommonPath(given.pluginCommonPath.value_or(QString()));
    params->setThemeCommonPath(given.themeCommonPath.value_or(QString()));
    params->setResourcesFolderName(given.resourcesFolderName);
    if (given.assetsFolderName) {
        params->setAnswersAssetsFolderName(true);
        if (!given.assetsFolderName->isNull())
            params->setAssetsFolderName(*given.assetsFolderName);
    }
    return params;
}

// A default QString: null, and so different from "" under expectSame.
const QString null;

// One table row. Each field after params is the answer expected from both the page and its node,
// and nullness counts. cssPath assumes page ID "7", and the PHP and JavaScript paths are derived
// from it.
struct PathCase
{
    const char *name;
    std::optional<GivenParams> params; // none: the page has no export parameters
    QString pagePath;
    QString filesFolderName;
    QString assetsFolderName;
    QString relativeDocRoot;
    QString relativeCommonFilesFolderName;
    QString commonFilesFolderName;
    QString cssPath; // page id "7"
    QString assetPath;
};

const QString common = QStringLiteral("../rw_common/plugins/cairns");
const QString theme = QStringLiteral("../rw_common/themes/plain");
const QString resources = QStringLiteral("resources");

// Worked rows: location "a/b" gives relativeDocRoot "../../", one "../" per component, while
// "a/b/" gives "../../../" because its empty last component also counts. cssPath is the files
// folder joined to the CSS name, with "media/" not doubling its slash. assetPath follows
// assetsFolderName except in the "no URL" row, where a name with a space gives a null assetPath.
// With no parameters, relativeDocRoot is "" but relativeCommonFilesFolderName is "files".
const PathCase pathCases[] = {
    {"no parameters", std::nullopt, "./", "files", "../resources", "", "files", "files", "files/cairns_page_7.css",
     "../resources"},
    {"all values null", GivenParams{}, "./", "files", "../resources", "", "rw_common/plugins/cairns", null,
     "files/cairns_page_7.css", "../resources"},
    {"empty location, files and common path", GivenParams{"", "", "", theme, std::nullopt, std::nullopt}, "./", "files",
     "../resources", "", "rw_common/plugins/cairns", "", "files/cairns_page_7.css", "../resources"},
    {"location a/b", GivenParams{"a/b", "media", common, theme, resources, std::nullopt}, "a/b", "media", "../resources",
     "../../", "../../rw_common/plugins/cairns", common, "media/cairns_page_7.css", "../resources"},
    {"location a/b/ counts its empty last component", GivenParams{"a/b/", "files", common, theme, resources, std::nullopt},
     "a/b/", "files", "../resources", "../../../", "../../../rw_common/plugins/cairns", common,
     "files/cairns_page_7.css", "../resources"},
    {"files folder ending in /", GivenParams{"x", "media/", common, theme, resources, std::nullopt}, "x", "media/",
     "../resources", "../", "../rw_common/plugins/cairns", common, "media/cairns_page_7.css", "../resources"},
    {"common paths sharing nothing", GivenParams{"x", "files", "a/rw_common/plugins", "b/rw_common/themes", resources, ""},
     "x", "files", "resources", "../", "../rw_common/plugins/cairns", "a/rw_common/plugins", "files/cairns_page_7.css",
     "resources"},
    {"shared part ending in two rw_common",
     GivenParams{"x", "files", "rw_common/rw_common/plugins", "rw_common/rw_common/themes", resources, std::nullopt}, "x",
     "files", "rw_common/resources", "../", "../rw_common/plugins/cairns", "rw_common/rw_common/plugins",
     "files/cairns_page_7.css", "rw_common/resources"},
    {"resources folder name wins over assets folder name",
     GivenParams{"x", "files", common, theme, "res", "../assets"}, "x", "files", "../res", "../",
     "../rw_common/plugins/cairns", common, "files/cairns_page_7.css", "../res"},
    {"null resources folder name counts as unanswered", GivenParams{"x", "files", common, theme, null, "../assets"}, "x",
     "files", "../assets", "../", "../rw_common/plugins/cairns", common, "files/cairns_page_7.css", "../assets"},
    {"assets folder name answered without an entry", GivenParams{"x", "files", common, theme, null, null}, "x", "files",
     null, "../", "../rw_common/plugins/cairns", common, "files/cairns_page_7.css", null},
    {"assets folder name that is no URL", GivenParams{"x", "files", common, theme, std::nullopt, "../my assets"}, "x",
     "files", "../my assets", "../", "../rw_common/plugins/cairns", common, "files/cairns_page_7.css", null},
    {"nothing answered", GivenParams{"x", "files", common, theme, null, std::nullopt}, "x", "files", "../resources", "../",
     "../rw_common/plugins/cairns", common, "files/cairns_page_7.css", "../resources"},
};

// gtest calls this to print a failing row, so the row's name shows instead of raw bytes.
void PrintTo(const PathCase &c, std::ostream *out)
{
    *out << c.name;
}

class QJPathRules : public testing::TestWithParam<PathCase>
{
};

// Null and "" differ, so each value is compared together with its nullness.
void expectSame(const QString &actual, const QString &expected, const char *what)
{
    EXPECT_EQ(actual, expected) << what;
    EXPECT_EQ(actual.isNull(), expected.isNull()) << what << " null";
}

TEST_P(QJPathRules, PageAndNodeAnswerFromTheParameters)
{
    const PathCase &test = GetParam();
    SCOPED_TRACE(test.name);
    // The ID must be "7" to match the cssPath column.
    const auto page = pageWithID(QStringLiteral("7"));
    // Rows with no parameters leave the page without export parameters, to cover its own
    // fallbacks.
    if (test.params)
        page->setEParams(makeParams(*test.params));
    const auto node = QJNode::make();
    // The node must give the same answers through its plugin as the page gives directly.
    node->setPlugin(page);

    expectSame(page->pagePath(), test.pagePath, "page pagePath");
    expectSame(page->filesFolderName(), test.filesFolderName, "page filesFolderName");
    expectSame(page->assetsFolderName(), test.assetsFolderName, "page assetsFolderName");
    expectSame(page->relativeDocRoot(), test.relativeDocRoot, "page relativeDocRoot");
    expectSame(page->relativeCommonFilesFolderName(), test.relativeCommonFilesFolderName,
               "page relativeCommonFilesFolderName");
    expectSame(page->commonFilesFolderName(), test.commonFilesFolderName, "page commonFilesFolderName");
    EXPECT_EQ(page->cssFileName(), QStringLiteral("cairns_page_7.css"));
    EXPECT_EQ(page->phpFileName(), QStringLiteral("cairns_page_7.php"));
    EXPECT_EQ(page->jsFileName(), QStringLiteral("cairns_page_7.js"));

    expectSame(node->pagePath(), test.pagePath, "node pagePath");
    expectSame(node->filesFolderName(), test.filesFolderName, "node filesFolderName");
    expectSame(node->assetsFolderName(), test.assetsFolderName, "node assetsFolderName");
    expectSame(node->relativeDocRoot(), test.relativeDocRoot, "node relativeDocRoot");
    expectSame(node->relativeCommonFilesFolderName(), test.relativeCommonFilesFolderName,
               "node relativeCommonFilesFolderName");
    expectSame(node->commonFilesFolderName(), test.commonFilesFolderName, "node commonFilesFolderName");
    EXPECT_EQ(node->cssFileName(), QStringLiteral("cairns_page_7.css"));
    EXPECT_EQ(node->javascriptFileName(), QStringLiteral("cairns_page_7.js"));
    EXPECT_EQ(node->cssPath(), test.cssPath);
    // Only cssPath is tabulated; the PHP and JavaScript paths are the same path with the extension
    // swapped, e.g. files/cairns_page_7.css becomes files/cairns_page_7.php.
    QString phpPath = test.cssPath;
    EXPECT_EQ(node->phpPath(), phpPath.replace(QLatin1String(".css"), QLatin1String(".php")));
    QString javascriptPath = test.cssPath;
    EXPECT_EQ(node->javascriptPath(), javascriptPath.replace(QLatin1String(".css"), QLatin1String(".js")));
    expectSame(node->assetPath(), test.assetPath, "node assetPath");
}

INSTANTIATE_TEST_SUITE_P(Cases, QJPathRules, testing::ValuesIn(pathCases), tableRowTestName<PathCase>);

TEST(QJPathRules, ADetachedNodeAnswersItsOwnFallbacks)
{
    // A node with no plugin uses its own fallbacks, and page ID "0" appears in its file names.
    const auto node = QJNode::make();
    EXPECT_EQ(node->pagePath(), QStringLiteral("./"));
    EXPECT_EQ(node->filesFolderName(), QStringLiteral("files"));
    EXPECT_EQ(node->assetsFolderName(), QStringLiteral("../resources"));
    EXPECT_EQ(node->relativeDocRoot(), QStringLiteral("files")) << "unlike a page without parameters";
    EXPECT_EQ(node->relativeCommonFilesFolderName(), QStringLiteral("files"));
    EXPECT_EQ(node->commonFilesFolderName(), QStringLiteral("files"));
    EXPECT_EQ(node->cssPath(), QStringLiteral("files/cairns_page_0.css"));
    EXPECT_EQ(node->phpPath(), QStringLiteral("files/cairns_page_0.php"));
    EXPECT_EQ(node->javascriptPath(), QStringLiteral("files/cairns_page_0.js"));
    EXPECT_EQ(node->assetPath(), QStringLiteral("../resources"));

    QJLogCapture log;
    // Without a plugin there is no temporary folder: the answer is null and a log line says so.
    EXPECT_TRUE(node->tempFilesDirectory().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("temp directory being assigned without a plugin")));
}

// Temporary files folder -------------------------------------------------------

class QJPageFiles : public testing::Test
{
protected:
    // A failed temporary root stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    QTemporaryDir m_root;
};

TEST_F(QJPageFiles, TheTemporaryFolderIsMadeOnceUnderTheSystemTemporaryFolder)
{
    // TMPDIR points into the test root, so every folder the page creates can be counted there.
    TemporaryFolderOverride tmp(m_root.path());
    const auto page = pageWithID(QStringLiteral("1"));
    const auto node = QJNode::make();
    node->setPlugin(page);

    // The folder is created on the first request and named under "<root>/cairns-". Later requests,
    // and a node attached to the page, get the same path. Exactly one folder appears under the
    // root, and a second page with the same ID gets a different folder.
    const QString folder = page->tempFilesDirectory();
    EXPECT_TRUE(folder.startsWith(m_root.path() + QStringLiteral("/cairns-"))) << qPrintable(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(page->tempFilesDirectory(), folder);
    EXPECT_EQ(node->tempFilesDirectory(), folder);
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_NE(pageWithID(QStringLiteral("1"))->tempFilesDirectory(), folder);
}

TEST_F(QJPageFiles, CreateFilesFolderEmptiesNestedFoldersButSparesLinkTargets)
{
    TemporaryFolderOverride tmp(m_root.path());
    // Files outside the page's folder that the links below point at; they must survive the
    // emptying.
    QDir().mkpath(path(QStringLiteral("outside/folder")));
    writeFile(path(QStringLiteral("outside/kept.txt")), "kept");
    writeFile(path(QStringLiteral("outside/folder/inner.txt")), "inner");

    const auto page = pageWithID(QStringLiteral("1"));
    const QString folder = page->tempFilesDirectory();
    QDir().mkpath(folder + QStringLiteral("/nested/deeper"));
    writeFile(folder + QStringLiteral("/file.css"), "a");
    writeFile(folder + QStringLiteral("/nested/deeper/file.js"), "b");
    // One link points at a file and one at a folder, both outside; emptying must remove the links
    // without following them into their targets.
    QFile::link(path(QStringLiteral("outside/kept.txt")), folder + QStringLiteral("/file-link"));
    QFile::link(path(QStringLiteral("outside/folder")), folder + QStringLiteral("/folder-link"));

    page->createFilesFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden and System widen the listing so that no leftover entry of any kind escapes the check.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    EXPECT_EQ(readFile(path(QStringLiteral("outside/kept.txt"))), "kept");
    EXPECT_EQ(readFile(path(QStringLiteral("outside/folder/inner.txt"))), "inner");

    // createFilesFolder also has to work when the folder is gone entirely.
    QDir(folder).removeRecursively();
    page->createFilesFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "a missing folder is made again";
}

TEST_F(QJPageFiles, CreateFilesFolderLeavesAFolderInsideTheCachesAlone)
{
    const QString caches = QJStandardPaths::userCachesFolder();
    // With TMPDIR set to the user caches folder, the page's temporary folder lands inside the
    // caches. createFilesFolder must then leave its contents alone, so the test removes the folder
    // itself afterwards.
    TemporaryFolderOverride tmp(caches);
    const auto page = pageWithID(QStringLiteral("1"));
    const QString folder = page->tempFilesDirectory();
    ASSERT_TRUE(folder.startsWith(caches));
    writeFile(folder + QStringLiteral("/kept.css"), "kept");

    page->createFilesFolder();
    EXPECT_EQ(readFile(folder + QStringLiteral("/kept.css")), "kept");
    QDir(folder).removeRecursively();
}

// Assets -----------------------------------------------------------------------

struct stat statOf(const QString &path)
{
    // lstat rather than stat, so a symbolic link reports its own inode instead of its target's.
    // The struct is zero-filled, and if lstat fails it is returned unchanged.
    struct stat info
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

TEST_F(QJPageFiles, ExportAssetLeavesAnIdenticalFileUntouched)
{
    writeFile(path(QStringLiteral("source.png")), "same bytes");
    writeFile(path(QStringLiteral("dest.png")), "same bytes");
    const fs::path dest = path(QStringLiteral("dest.png")).toStdString();
    // The destination is backdated by a day so any rewrite shows up as a changed modification
    // time; the inode check catches a replacement by a new file.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(dest, old);
    const struct stat before = statOf(path(QStringLiteral("dest.png")));

    QJLogCapture log;
    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), path(QStringLiteral("dest.png")));
    const struct stat after = statOf(path(QStringLiteral("dest.png")));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::last_write_time(dest), old);
    // An untouched identical file must produce no log lines at all.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(QJPageFiles, ExportAssetReplacesADifferentFileOrALink)
{
    writeFile(path(QStringLiteral("source.png")), "new bytes");
    writeFile(path(QStringLiteral("dest.png")), "old");
    writeFile(path(QStringLiteral("elsewhere.png")), "new bytes");
    QFile::link(path(QStringLiteral("elsewhere.png")), path(QStringLiteral("linked.png")));

    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), path(QStringLiteral("dest.png")));
    EXPECT_EQ(readFile(path(QStringLiteral("dest.png"))), "new bytes");

    // A link is replaced by a copy even when it points at the same bytes, and
    // what it pointed at stays as it was.
    const struct stat target = statOf(path(QStringLiteral("elsewhere.png")));
    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), path(QStringLiteral("linked.png")));
    // The link has become a regular file holding the source's bytes, and the file it pointed at
    // keeps its inode.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("linked.png"))).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("linked.png"))), "new bytes");
    EXPECT_EQ(statOf(path(QStringLiteral("elsewhere.png"))).st_ino, target.st_ino);
}

TEST_F(QJPageFiles, ExportAssetNeverWritesInsideACachesFolder)
{
    writeFile(path(QStringLiteral("source.png")), "bytes");
    const QString caches = QJStandardPaths::userCachesFolder();
    QDir().mkpath(caches + QStringLiteral("/site"));
    // A Library/Caches folder under the test's own root, which the test also expects export to
    // refuse.
    QDir().mkpath(path(QStringLiteral("Library/Caches")));
    QFile::link(caches, path(QStringLiteral("caches-link")));

    // Four ways into a caches folder: the folder directly, a Library/Caches path, a link that
    // leads into the caches, and a path that leaves the caches with ".." and comes back in. None
    // may be written.
    const QString destinations[] = {
        caches + QStringLiteral("/site/a.png"),
        path(QStringLiteral("Library/Caches/a.png")),
        path(QStringLiteral("caches-link/site/b.png")),
        caches + QStringLiteral("/../") + QFileInfo(caches).fileName() + QStringLiteral("/site/c.png"),
    };
    for (const QString &destination : destinations) {
        QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), destination);
        EXPECT_FALSE(QFileInfo::exists(destination)) << qPrintable(destination);
    }
    // A sibling whose name merely starts like the caches folder is no cache.
    const QString sibling = caches + QStringLiteral("-not/a.png");
    QDir().mkpath(caches + QStringLiteral("-not"));
    // The sibling "<caches>-not" must be written, so the caches check compares whole path
    // components rather than a string prefix.
    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), sibling);
    EXPECT_TRUE(QFileInfo::exists(sibling));
    // These folders lie in the real user caches, not the temporary root, so the test removes them
    // itself.
    QDir(caches + QStringLiteral("/site")).removeRecursively();
    QDir(caches + QStringLiteral("-not")).removeRecursively();
}

TEST_F(QJPageFiles, ExportAssetLogsAMissingSourceAndMakesNoFolders)
{
    QJLogCapture log;
    // A missing source leaves no destination and logs two lines: "Failed to link an asset:
    // <destination>" and the error's description.
    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("missing.png")), path(QStringLiteral("dest.png")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dest.png"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to link an asset: ") + path(QStringLiteral("dest.png"))));
    EXPECT_EQ(log.lines().size(), 2) << "the failure and the error's description";

    writeFile(path(QStringLiteral("source.png")), "bytes");
    // A destination whose parent folders do not exist is not created, and neither are the parents.
    QJCairnsKitPlugin::exportAsset(path(QStringLiteral("source.png")), path(QStringLiteral("no/such/dest.png")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no"))));
}

// Framework resources ----------------------------------------------------------

TEST(QJCairnsKitPluginResources, StyleSheetsAndTheCloudRuntimeAreFound)
{
    // The framework bundle is found and each path is non-null; the publish CSS and the cloud PHP
    // runtime are also checked for known text.
    EXPECT_FALSE(QJCairnsKitPlugin::cairnsBundle().isNull());
    const QString css = QJCairnsKitPlugin::publishCSSPath();
    ASSERT_FALSE(css.isNull());
    EXPECT_TRUE(readFile(css).contains("margin-left: auto"));
    EXPECT_FALSE(QJCairnsKitPlugin::publishIECSSPath().isNull());
    EXPECT_FALSE(QJCairnsKitPlugin::previewCSSPath().isNull());
    const QString cloudRuntime = QJCairnsKitPlugin::publishCloudPhpPath();
    ASSERT_FALSE(cloudRuntime.isNull());
    EXPECT_TRUE(readFile(cloudRuntime).contains("class CloudCairn"));
}

} // namespace
