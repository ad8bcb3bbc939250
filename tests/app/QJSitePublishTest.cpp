// Publishing a site into a folder that holds an earlier publish: a refused run
// leaves it as it was, folders are checked before any page is written, a
// republish takes away only what the last one wrote, and block types' site
// templates are written once and linked from every page that uses them.

#include "app/QJCairnsCommand.h"
#include "app/QJPublishFixture.h"
#include "app/QJSiteFixture.h"
#include "app/QJTreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace QJPublishFixture;

const QString box = QStringLiteral("org.example.cairns.fixture.box");
const QString php = QStringLiteral("org.example.cairns.fixture.php");
const QString mark = QStringLiteral("org.example.cairns.fixture.site");
const QString nowhere = QStringLiteral("org.example.cairns.fixture.nowhere");

// One saved-template item, with its children.
QString item(const QString &uid, const QString &children = QString())
{
    QString text = QStringLiteral("<dict><key>type</key><string>%1</string>").arg(uid);
    if (!children.isNull())
        text += QStringLiteral("<key>cairns</key><array>%1</array>").arg(children);
    return text + QStringLiteral("</dict>");
}

struct SitePage
{
    QString id;
    QString location;
    QString items; // saved-template items; a null text names no readable page file
};

// SITE/site.plist with its pages' files beside it.
void writeSite(const QString &site, const QList<SitePage> &pages, const QStringList &libraries = {fixture("blocks")})
{
    ASSERT_TRUE(QDir().mkpath(site));
    QString entries;
    for (const SitePage &page : pages) {
        entries += QStringLiteral("<dict><key>id</key><string>%1</string><key>location</key><string>%2</string>"
                                  "<key>template</key><string>%1.plist</string></dict>")
                       .arg(page.id, page.location);
        const QString file = site + QLatin1Char('/') + page.id + QLatin1String(".plist");
        QFile::remove(file);
        if (!page.items.isNull()) {
            ASSERT_TRUE(writeText(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                                       "<dict><key>cairns</key><array>%1</array></dict></plist>")
                                            .arg(page.items)));
        }
    }
    QString folders;
    for (const QString &library : libraries)
        folders += QStringLiteral("<string>%1</string>").arg(library);
    ASSERT_TRUE(writeText(site + QLatin1String("/site.plist"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                         "<key>title</key><string>Stones</string><key>libraries</key><array>%1</array>"
                                         "<key>pages</key><array>%2</array></dict></plist>")
                              .arg(folders, entries)));
}

CommandResult publishSite(const QString &site, const QString &out)
{
    return cairns({QStringLiteral("publish"), QStringLiteral("--site"), site, QStringLiteral("--out"), out});
}

QList<SitePage> twoPages()
{
    return {{"1", "", item(box)}, {"team", "about/team", item(box)}};
}

// A site folder and an output folder in a temporary folder of their own.
struct SiteAndOutput
{
    QTemporaryDir temporary;
    const QString site = temporary.filePath(QStringLiteral("site"));
    const QString out = temporary.filePath(QStringLiteral("out"));

    // The two-page site, published once.
    void publishTwoPages()
    {
        writeSite(site, twoPages());
        const CommandResult run = publishSite(site, out);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
};

struct RefusalCase
{
    const char *name;
    QList<SitePage> pages;
    QStringList libraries;
    const char *message;
};

TEST(SitePublish, ARefusedRunLeavesTheLastPublishAsItWas)
{
    const QList<RefusalCase> cases = {
        {"a library folder that does not exist", twoPages(), {fixture("blocks"), fixture("no-blocks")},
         "the block library folder"},
        {"a block type no library holds", {{"1", "", item(box)}, {"team", "about/team", item(box) + item(nowhere)}},
         {fixture("blocks")}, "page (id team): no block type \"org.example.cairns.fixture.nowhere\""},
        {"a block type no library holds, nested", {{"1", "", item("%cairn%", item(nowhere))}, twoPages().at(1)},
         {fixture("blocks")}, "page (id 1): no block type \"org.example.cairns.fixture.nowhere\""},
        {"a page file that cannot be read", {twoPages().at(0), {"team", "about/team", QString()}}, {fixture("blocks")},
         "page (id team): cannot read the page file"},
        {"a page file that holds no property list", {twoPages().at(0), {"team", "about/team", "<dict>"}},
         {fixture("blocks")}, "page (id team)"},
    };
    for (const RefusalCase &refusal : cases) {
        SCOPED_TRACE(refusal.name);
        SiteAndOutput folders;
        ASSERT_NO_FATAL_FAILURE(folders.publishTwoPages());
        const auto before = QJTreeSnapshot::take(folders.out);

        writeSite(folders.site, refusal.pages, refusal.libraries);
        const CommandResult run = publishSite(folders.site, folders.out);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(refusal.message))) << run.err.toStdString();
        EXPECT_EQ(QJTreeSnapshot::take(folders.out), before);

        // A document made from the same site folder is refused alike.
        const QString document = folders.temporary.filePath(QStringLiteral("site.cairnssite"));
        const CommandResult made = cairns({"site", "new", document, "--from", folders.site});
        EXPECT_EQ(made.exitCode, 2) << made.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(document));
    }
}

// The site document's library folder is gone: its pages' blocks would publish
// empty, so the document refuses as a site folder does.
TEST(SitePublish, ASiteDocumentWithoutItsLibraryRefuses)
{
    QTemporaryDir temporary;
    const QString library = temporary.filePath("library");
    ASSERT_TRUE(QJTreeSnapshot::copy(QJSiteFixture::examplesFolder() + QLatin1String("/Headline.cairn"),
                                     library + QLatin1String("/Headline.cairn")));
    const QString document = temporary.filePath("site.cairnssite");
    {
        QJSiteDocument site(QJSiteFixture::loader());
        ASSERT_TRUE(site.create(document, QStringLiteral("Stones"), {library}));
        QList<QJPageProblem> problems;
        ASSERT_TRUE(site.addPage("1", "Home", QString(), QJSiteFixture::headlines({"Welcome"}), &problems));
        ASSERT_TRUE(site.save()) << site.errorString().toStdString();
    }
    const QString out = temporary.filePath("out");
    ASSERT_EQ(publishSite(document, out).exitCode, 0);
    ASSERT_TRUE(readText(out + QLatin1String("/index.html")).contains(QLatin1String("Welcome")));
    const auto before = QJTreeSnapshot::take(out);

    ASSERT_TRUE(QDir(library).removeRecursively());
    const CommandResult run = publishSite(document, out);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("the block library folder"))) << run.err.toStdString();
    EXPECT_EQ(QJTreeSnapshot::take(out), before);
}

// Runs the program as the unprivileged user "nobody" when the tests run as
// root, for whom no folder is read-only; its home and temporary folders are
// `home`.
CommandResult cairnsUnprivileged(const QStringList &arguments, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        environment.insert(QLatin1String(name), home);
    return runCommand(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), arguments, environment, 60000, [](QProcess &process) {
        if (::geteuid() != 0)
            return;
        process.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        });
    });
}

struct FolderCase
{
    const char *name;
    // Prepares the output folder OUT; answers the refusal expected.
    std::function<QString(const QString &out)> prepare;
};

TEST(SitePublish, AFolderThatCannotBeMadeRefusesBeforeAnyPageIsWritten)
{
    const QList<FolderCase> cases = {
        {"a file where a page's folder belongs",
         [](const QString &out) {
             EXPECT_TRUE(QDir().mkpath(out) && ::chmod(QFile::encodeName(out).constData(), 0777) == 0
                         && writeText(out + QLatin1String("/about"), QStringLiteral("mine")));
             return QStringLiteral("cannot make the folder %1/about/team: Not a directory").arg(out);
         }},
        {"a read-only output folder",
         [](const QString &out) {
             EXPECT_TRUE(QDir().mkpath(out) && ::chmod(QFile::encodeName(out).constData(), 0555) == 0);
             return QStringLiteral("cannot write into the folder %1: Permission denied").arg(out);
         }},
        {"a read-only folder above a missing output folder",
         [](const QString &out) {
             const QString parent = QFileInfo(out).path();
             EXPECT_TRUE(::chmod(QFile::encodeName(parent).constData(), 0555) == 0);
             return QStringLiteral("cannot make the folder %1: Permission denied").arg(out);
         }},
    };
    for (const FolderCase &folderCase : cases) {
        SCOPED_TRACE(folderCase.name);
        QTemporaryDir temporary;
        // Open to the unprivileged user, who publishes from and into it.
        ASSERT_EQ(::chmod(QFile::encodeName(temporary.path()).constData(), 0777), 0);
        const QString site = temporary.filePath("site");
        writeSite(site, twoPages());
        const QString home = temporary.filePath("home");
        ASSERT_TRUE(QDir().mkpath(home) && ::chmod(QFile::encodeName(home).constData(), 0777) == 0);
        const QString parent = temporary.filePath("parent");
        ASSERT_TRUE(QDir().mkpath(parent) && ::chmod(QFile::encodeName(parent).constData(), 0777) == 0);
        const QString out = parent + QLatin1String("/out");

        const QString refusal = folderCase.prepare(out);
        const auto before = QJTreeSnapshot::take(parent);
        const CommandResult run = cairnsUnprivileged({"publish", "--site", site, "--out", out}, home);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_EQ(run.err.trimmed().toStdString(), ("cairns publish: " + refusal).toStdString());
        EXPECT_EQ(QJTreeSnapshot::take(parent), before);
        ::chmod(QFile::encodeName(parent).constData(), 0777);
        ::chmod(QFile::encodeName(out).constData(), 0777);
    }
}

// A file that cannot be written leaves the rest of the page published, and
// says why in the system's words.
TEST(SitePublish, AFileThatCannotBeWrittenGivesTheSystemsReason)
{
    SiteAndOutput folders;
    writeSite(folders.site, {twoPages().at(0)});
    ASSERT_TRUE(QDir().mkpath(folders.out + QLatin1String("/index.html")));
    const CommandResult run = publishSite(folders.site, folders.out);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err.trimmed().toStdString(),
              QStringLiteral("cairns publish: page (id 1): cannot write %1/index.html: Is a directory")
                  .arg(folders.out)
                  .toStdString());
    EXPECT_TRUE(QFileInfo::exists(folders.out + QLatin1String("/files/cairns_page_1.css")));
}

TEST(SitePublish, ARepublishRemovesWhatTheLastPublishWroteAndNothingElse)
{
    SiteAndOutput folders;
    ASSERT_NO_FATAL_FAILURE(folders.publishTwoPages());
    const QString &site = folders.site;
    const QString &out = folders.out;
    ASSERT_TRUE(QFileInfo::exists(out + QLatin1String("/about/team/files/pebble.svg")));
    // The user's own files, and a published one the user has since replaced.
    for (const char *mine : {"/mine.txt", "/files/mine.txt", "/about/team/files/mine.txt"})
        ASSERT_TRUE(writeText(out + QLatin1String(mine), QStringLiteral("mine")));
    ASSERT_TRUE(writeText(out + QLatin1String("/about/team/index.html"), QStringLiteral("<p>my own page</p>")));

    // The home page gains a block that needs PHP; the team page leaves the site.
    writeSite(site, {{"1", "", item(box) + item(php)}});
    const CommandResult run = publishSite(site, out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList expected = {
        ".cairns-published.json",
        "about/team/files/mine.txt",
        "about/team/index.html",
        "files/cairns_page_1.css",
        "files/cairns_page_1.js",
        "files/cairns_page_1.php",
        "files/mine.txt",
        "files/note.txt",
        "files/pebble.svg",
        "index.php",
        "mine.txt",
        "rw_common/plugins/cairns/cairns.css",
        "rw_common/plugins/cairns/cairns_ie.css",
        "rw_common/plugins/cairns/jquery.min.js",
        "rw_common/plugins/cairns/shared.css",
    };
    EXPECT_EQ(filesBelow(out), expected);
    EXPECT_EQ(readText(out + QLatin1String("/about/team/index.html")), QStringLiteral("<p>my own page</p>"));
}

// A page published on its own into a site's folder removes its own earlier
// files only: the other pages and the shared files stay, and stay listed.
TEST(SitePublish, APagePublishedOnItsOwnRemovesOnlyItsOwnEarlierFiles)
{
    SiteAndOutput folders;
    ASSERT_NO_FATAL_FAILURE(folders.publishTwoPages());
    const QString &out = folders.out;
    const CommandResult run = cairns({"publish", fixture("php.plist"), "--library", fixture("blocks"), "--page-id",
                                      "team", "--location", "about/team", "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("/about/team/index.php")));
    for (const char *gone : {"/about/team/index.html", "/about/team/files/pebble.svg"})
        EXPECT_FALSE(QFileInfo::exists(out + QLatin1String(gone))) << gone;
    for (const char *kept : {"/index.html", "/files/pebble.svg", "/rw_common/plugins/cairns/jquery.min.js"})
        EXPECT_TRUE(QFileInfo::exists(out + QLatin1String(kept))) << kept;

    // The whole site, published again without the home page, still removes it.
    writeSite(folders.site, {{"team", "about/team", item(php)}});
    ASSERT_EQ(publishSite(folders.site, out).exitCode, 0);
    for (const char *gone : {"/index.html", "/files", "/rw_common/plugins/cairns/jquery.min.js"})
        EXPECT_FALSE(QFileInfo::exists(out + QLatin1String(gone))) << gone;
}

// A page's folder that only held what the publish wrote goes with it.
TEST(SitePublish, ASiteDocumentRemovesThePagesItNoLongerHas)
{
    QTemporaryDir temporary;
    const QString out = temporary.filePath("out");
    const QString both = temporary.filePath("both.cairnssite");
    const QString one = temporary.filePath("one.cairnssite");
    ASSERT_TRUE(QJSiteFixture::save(both));
    ASSERT_TRUE(QJSiteFixture::save(one, {QJSiteFixture::twoPages().at(0)}));
    ASSERT_EQ(publishSite(both, out).exitCode, 0);
    ASSERT_TRUE(QFileInfo::exists(out + QLatin1String("/2/index.html")));
    ASSERT_TRUE(writeText(out + QLatin1String("/mine.txt"), QStringLiteral("mine")));

    const CommandResult run = publishSite(one, out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QLatin1String("/2")));
    EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("/index.html")));
    EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("/mine.txt")));
}

// An unreadable list of what the last publish wrote removes nothing.
TEST(SitePublish, AnUnreadableListOfWrittenFilesRemovesNothing)
{
    SiteAndOutput folders;
    ASSERT_NO_FATAL_FAILURE(folders.publishTwoPages());
    const QString &site = folders.site;
    const QString &out = folders.out;
    ASSERT_TRUE(writeText(out + QLatin1String("/.cairns-published.json"), QStringLiteral("{\"files\": [\"../x\"]")));
    writeSite(site, {twoPages().at(0)});
    const CommandResult run = publishSite(site, out);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QLatin1String("cannot be read; no earlier file is removed"))) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("/about/team/index.html")));
}

// The target of a relative link from a file, or null when it is no file.
QString linkTarget(const QString &from, const QString &href)
{
    const QString path = QDir::cleanPath(QFileInfo(from).dir().filePath(href));
    return QFileInfo(path).isFile() ? path : QString();
}

TEST(SitePublish, SiteTemplatesAreWrittenOnceAndLinkedFromEveryPageThatUsesTheirBlock)
{
    QTemporaryDir temporary;
    const QString site = temporary.filePath("site");
    const QString out = temporary.filePath("out");
    writeSite(site, {{"1", "", item(mark) + item(box)},
                     {"deep", "a/b/c", item(mark)},
                     {"plain", "plain", item(box)},
                     {"server", "server", item(php) + item(mark)}});
    const CommandResult run = publishSite(site, out);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Only a block type with site output has a folder.
    EXPECT_EQ(QDir(out + QLatin1String("/rw_common/plugins/cairns")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{mark});
    const QString folder = out + QLatin1String("/rw_common/plugins/cairns/") + mark;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"mark.svg", "site.css", "site.html", "site.js", "site.php"}));
    // The page-scope pass, as if the style sheet were a page's own: its files
    // folder is the block type's folder, its root the output folder.
    const QString css = readText(folder + QLatin1String("/site.css"));
    static const QRegularExpression url(QStringLiteral("url\\(\"([^\"]+)\"\\)"));
    EXPECT_FALSE(linkTarget(folder + QLatin1String("/site.css"), url.match(css).captured(1)).isNull()) << css.toStdString();
    static const QRegularExpression root(QStringLiteral("root: (\\S*) "));
    EXPECT_EQ(QDir::cleanPath(folder + QLatin1Char('/') + root.match(css).captured(1)), QDir::cleanPath(out))
        << css.toStdString();
    EXPECT_EQ(readText(folder + QLatin1String("/site.js")), QStringLiteral("window.cairnsMarkTitle = '';\n"));

    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*/site\\.(?:css|js))\""));
    for (const QString &page : {QStringLiteral("index.html"), QStringLiteral("a/b/c/index.html")}) {
        SCOPED_TRACE(page.toStdString());
        const QString path = out + QLatin1Char('/') + page;
        const QString html = readText(path);
        QStringList targets;
        for (auto match = link.globalMatch(html); match.hasNext();)
            targets << linkTarget(path, match.next().captured(1));
        EXPECT_EQ(targets, (QStringList{folder + QLatin1String("/site.css"), folder + QLatin1String("/site.js")}));
        EXPECT_EQ(html.count(QLatin1String("<p class=\"site-mark\">")), 1);
    }
    const QString plain = readText(out + QLatin1String("/plain/index.html"));
    EXPECT_FALSE(plain.contains(QLatin1String("site.")) || plain.contains(QLatin1String("site-mark"))) << plain.toStdString();
    // A PHP page includes the block type's site PHP before its own.
    const QString server = readText(out + QLatin1String("/server/index.php"));
    static const QRegularExpression include(QStringLiteral("include __DIR__ \\. '/([^']*)';"));
    QStringList includes;
    for (auto match = include.globalMatch(server); match.hasNext();)
        includes << linkTarget(out + QLatin1String("/server/index.php"), match.next().captured(1));
    EXPECT_EQ(includes, (QStringList{folder + QLatin1String("/site.php"),
                                     out + QLatin1String("/server/files/cairns_page_server.php")}));
}

} // namespace
