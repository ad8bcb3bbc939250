/*
 * Drives the cairns publish command end to end in its two forms, and checks the files it writes,
 * the links inside them, the stdout summary and the stderr lines. The one-page form takes a page
 * plist with --library and --out. The site form takes --site with a site.plist. publishPage fills
 * in the fixture block library for the one-page form, and cairns, fixture, filesBelow, readText
 * and writeText come from the included command and fixture helpers. Each test writes into its own
 * QTemporaryDir, and the exit codes checked are 0 for a clean run, 1 for a usage error, 2 for
 * refused input with nothing written and 3 for problems with the page still written.
 */
#include "app/QJCairnsCommand.h"
#include "app/QJPublishFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace QJPublishFixture;

// The one-page form with the fixture's block library.
CommandResult publishPage(const QString &page, const QString &out, const QStringList &options = {},
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    // Caller options go after --out, so tests can add --title, --location, --preview or HTML
    // options. The environment defaults to the test process's own, and a caller may pass one with
    // TMPDIR or CAIRNS_JAVASCRIPT_DIR changed.
    return cairns(QStringList{QStringLiteral("publish"), fixture(page), QStringLiteral("--library"), fixture("blocks"),
                              QStringLiteral("--out"), out}
                      + options,
                  environment);
}

QStringList stderrLines(const CommandResult &run)
{
    // Empty parts are dropped, so the trailing newline of the last message adds no empty entry,
    // and a silent run gives an empty list.
    return run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(CairnsPublish, PublishesASiteIntoItsLayout)
{
    QTemporaryDir out;
    QTemporaryDir temporary;
    ASSERT_TRUE(out.isValid() && temporary.isValid());
    // TMPDIR points at a folder of its own, so the check below can see that the run leaves no
    // temporary folders behind.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    const CommandResult run = cairns({"publish", "--site", fixture("site"), "--out", out.path()}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The pages end with the run, and so do their temporary files folders.
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // The pages written, then the run in one line, its count of files what is on disk.
    static const QRegularExpression summary(QStringLiteral("^2 pages published, (\\d+) files written, no problems in \\d+\\.\\d\\d s$"));
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly three lines: the two page paths in the order checked next, then the summary.
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{out.path() + QLatin1String("/index.html"),
                                            out.path() + QLatin1String("/about/team/index.html")}));
    const QRegularExpressionMatch counted = summary.match(lines.last());
    ASSERT_TRUE(counted.hasMatch()) << lines.last().toStdString();

    // Compared as an ordered list with filesBelow's result. Each page has its own files folder
    // with its page CSS and JS, and the rw_common files appear once for the site, not once per
    // page.
    const QStringList expected = {
        ".cairns-published.json",
        "about/team/files/cairns_page_team-2.css",
        "about/team/files/cairns_page_team-2.js",
        "about/team/files/note.txt",
        "about/team/files/pebble.svg",
        "about/team/index.html",
        "files/cairns_page_1.css",
        "files/cairns_page_1.js",
        "files/note.txt",
        "files/pebble.svg",
        "index.html",
        "rw_common/plugins/cairns/cairns.css",
        "rw_common/plugins/cairns/cairns_ie.css",
        "rw_common/plugins/cairns/jquery.min.js",
        "rw_common/plugins/cairns/shared.css",
    };
    EXPECT_EQ(filesBelow(out.path()), expected);
    // Every file but the list of what was written.
    EXPECT_EQ(counted.captured(1).toInt(), expected.size() - 1);

    const QString home = readText(out.filePath("index.html"));
    EXPECT_TRUE(home.startsWith(QLatin1String("<!DOCTYPE html>\n"))) << home.toStdString();
    // Title and text are written HTML-escaped: & as &amp;, double quotes as &quot;, angle brackets
    // as &lt; and &gt;.
    EXPECT_TRUE(home.contains(QLatin1String("<title>Home &amp; &quot;garden&quot;</title>")));
    EXPECT_TRUE(home.contains(QLatin1String("Nested &lt;one&gt;")));
    EXPECT_TRUE(home.contains(QLatin1String("<!-- End of Cairns Content -->")));
    // jQuery loads before the page script, which takes it private.
    EXPECT_LT(home.indexOf(QLatin1String("jquery.min.js")), home.indexOf(QLatin1String("files/cairns_page_1.js")));
    const QString script = readText(out.filePath("files/cairns_page_1.js"));
    // noConflict(true) gives back the global jQuery and $ names, so the page script keeps its own
    // copy as cairns.jQuery.
    EXPECT_TRUE(script.contains(QLatin1String("cairns.jQuery = jQuery.noConflict(true);")));
    EXPECT_TRUE(script.contains(QLatin1String("$('#cairns_in_"))) << script.toStdString();
    const QString css = readText(out.filePath("files/cairns_page_1.css"));
    EXPECT_TRUE(css.contains(QLatin1String(".box-text { font-family: sans-serif; }")));
    // The page CSS writes each declaration on its own tab-indented line.
    EXPECT_TRUE(css.contains(QLatin1String("\twidth: 60%;\n")));

    // The nested page reaches the shared files two folders up.
    const QString team = readText(out.filePath("about/team/index.html"));
    // about/team/index.html sits two folders below the output folder, so links to shared files
    // start with "../../".
    EXPECT_TRUE(team.contains(QLatin1String("href=\"../../rw_common/plugins/cairns/cairns.css\"")));
    EXPECT_TRUE(team.contains(QLatin1String("A bare node dictionary")));
}

TEST(CairnsPublish, EveryLinkOfAPublishedSiteResolves)
{
    QTemporaryDir out;
    ASSERT_EQ(cairns({"publish", "--site", fixture("site"), "--out", out.path()}).exitCode, 0);
    // Group 1 captures a double-quoted value and group 2 a single-quoted one; the group that did
    // not match comes back null, and the loop uses that to pick the other.
    static const QRegularExpression link(QStringLiteral("(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    int links = 0;
    for (const QString &page : {QStringLiteral("index.html"), QStringLiteral("about/team/index.html")}) {
        const QString path = out.filePath(page);
        const QString html = readText(path);
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const auto found = match.next();
            const QString target = found.captured(1).isNull() ? found.captured(2) : found.captured(1);
            SCOPED_TRACE((page + QLatin1String(": ") + target).toStdString());
            // A colon would mean a scheme such as http: or data:, so any link with one fails here.
            EXPECT_FALSE(target.contains(QLatin1String(":"))) << "every link is relative";
            // The target is resolved against the page's own folder, as a browser would resolve it,
            // and must name an existing file, not a folder.
            EXPECT_TRUE(QFileInfo(QFileInfo(path).dir().filePath(target)).isFile());
            ++links;
        }
    }
    // Per page: two style sheets, the old-IE sheet, the page sheet, the asset
    // image of each box, jQuery and the page script.
    EXPECT_GE(links, 12);
}

// A page whose block needs PHP is written as index.php, and no index.html is written. Before the
// doctype comes a prologue that starts the session and includes the page's PHP file from files/
// through __DIR__, so the include works from any working directory.
TEST(CairnsPublish, APageThatRequiresPhpBecomesIndexPhp)
{
    QTemporaryDir out;
    const CommandResult run = publishPage(QStringLiteral("php.plist"), out.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.filePath("index.html")));
    const QString page = readText(out.filePath("index.php"));
    EXPECT_TRUE(page.startsWith(QLatin1String("<?php\nsession_start();\ninclude __DIR__ . '/files/cairns_page_1.php';\n"
                                              "?>\n<!DOCTYPE html>\n")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("<?php echo cairns_greeting(); ?>")));
    // The PHP function the page calls is defined in the included page file.
    EXPECT_TRUE(readText(out.filePath("files/cairns_page_1.php")).contains(QLatin1String("function cairns_greeting()")));
    // No block needs a script library.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("rw_common/plugins/cairns/jquery.min.js")));
}

// The expected copy was reviewed by hand: the HTML5 page with relative links,
// the block's markup, its CSS (page-level first) and its closure script.
TEST(CairnsPublish, OnePageMatchesItsReviewedCopy)
{
    QTemporaryDir out;
    // The options set the title, id and location, so the output lands under pages/simple/, and the
    // title with angle brackets exercises escaping.
    const CommandResult run = publishPage(QStringLiteral("simple.plist"), out.path(),
                                          {"--title", "Simple <page>", "--page-id", "simple", "--location", "pages/simple/"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString expected = fixture("expected/simple");
    const QStringList files = filesBelow(expected);
    // An empty expected folder would make the loop check nothing, so it fails the test first.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // Each reviewed file is compared as full text, so any change to markup, CSS order or
        // script shows up as a diff.
        EXPECT_EQ(readText(out.filePath("pages/simple/" + file)).toStdString(),
                  readText(expected + QLatin1Char('/') + file).toStdString());
    }
}

// Two runs into separate folders: the HTML formatting options change the first run's output, and
// the second run, made without them, must show none of their effect.
TEST(CairnsPublish, HtmlOptionsApplyToOneRunOnly)
{
    QTemporaryDir first;
    ASSERT_EQ(publishPage(QStringLiteral("simple.plist"), first.path(),
                          {"--html-comments", "--html-indents", "--html-linebreaks"})
                  .exitCode,
              0);
    const QString commented = readText(first.filePath("index.html"));
    // With comments, indents and line breaks, a Cairns comment stands on its own line before the
    // top div, which is indented by two spaces, and the box container comment by six.
    EXPECT_TRUE(commented.contains(QLatin1String("\n<!-- Cairns v -->\n  <div id='cairns_out_0_1' class='cairns_top'>")))
        << commented.toStdString();
    EXPECT_TRUE(commented.contains(QLatin1String("\n      <!-- Box Container (")));

    QTemporaryDir second;
    ASSERT_EQ(publishPage(QStringLiteral("simple.plist"), second.path()).exitCode, 0);
    EXPECT_FALSE(readText(second.filePath("index.html")).contains(QLatin1String("<!-- Box Container")));
}

// --preview must reach the block templates: the page's text gains an "<em>preview</em>" part only
// in the previewed run.
TEST(CairnsPublish, PreviewModeReachesTheTemplates)
{
    QTemporaryDir published;
    QTemporaryDir previewed;
    ASSERT_EQ(publishPage(QStringLiteral("simple.plist"), published.path()).exitCode, 0);
    ASSERT_EQ(publishPage(QStringLiteral("simple.plist"), previewed.path(), {"--preview"}).exitCode, 0);
    EXPECT_FALSE(readText(published.filePath("index.html")).contains(QLatin1String("<em>preview</em>")));
    EXPECT_TRUE(readText(previewed.filePath("index.html")).contains(QLatin1String("Simple &amp; small <em>preview</em>")));
}

// Files a block names are copied only from inside its own resources folder.
TEST(CairnsPublish, FilesLeadingOutOfTheirBlockAreSkipped)
{
    QTemporaryDir out;
    const CommandResult run = publishPage(QStringLiteral("escape.plist"), out.path());
    // Every skipped file is a problem, not a refusal, so the run exits 3 and still writes
    // index.html.
    EXPECT_EQ(run.exitCode, 3);
    // The block's resource lookup refuses the assets and the page file itself;
    // each name is reported once. Of two files with one name, the first keeps it.
    const QString bundle = fixture("blocks/Escape.cairn");
    // canonicalFilePath resolves links and ".." parts, because the duplicate-file line reports the
    // resources folder that way, while the other two lines name the bundle path as given.
    const QString resources = QFileInfo(bundle + QLatin1String("/Contents/Resources")).canonicalFilePath();
    const QStringList expected = {
        QStringLiteral("cairns publish: page \"escape\" (id 1): the block bundle %1 names the file \"../Info.plist\", "
                       "which is not inside its Contents/Resources folder; the file is left out (correct the block)")
            .arg(bundle),
        QStringLiteral("cairns publish: page \"escape\" (id 1): QJBundle: refused \"Contents/Resources/link.txt\" in the "
                       "block bundle %1: \"link.txt\" is a link, and nothing in a block bundle may lead through one")
            .arg(bundle),
        QStringLiteral("cairns publish: page \"escape\" (id 1): %1/dup/kept.txt skipped: %2/files/kept.txt is taken by "
                       "%1/kept.txt")
            .arg(resources, out.path()),
    };
    // Stderr is compared as one joined string, so the three lines must come in this order, and no
    // line may appear twice.
    EXPECT_EQ(stderrLines(run).join('\n').toStdString(), expected.join('\n').toStdString());
    // Of the two files named kept.txt, the one directly in Resources wins and the one in dup/ is
    // skipped.
    EXPECT_EQ(readText(out.filePath("files/kept.txt")), QStringLiteral("An asset inside the block.\n"));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("files/Info.plist")));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("files/link.txt")));
    EXPECT_TRUE(QFileInfo::exists(out.filePath("index.html")));
}

// One row per refused command: the arguments after "publish", the expected exit code, and a
// fragment that stderr must contain.
struct ErrorCase
{
    const char *name;
    QStringList arguments; // "OUT" stands for the output folder
    int exitCode;
    const char *message;
};

TEST(CairnsPublish, ErrorsGiveTheirExitCodes)
{
    const QString page = fixture("simple.plist");
    const QString blocks = fixture("blocks");
    // Exit 1 covers usage errors, which end with a help hint. Exit 2 covers input that is read and
    // refused: page ids with a slash, a space or nothing, and locations that are absolute, climb
    // with "..", or hold empty or "." parts.
    const QList<ErrorCase> cases = {
        {"no arguments", {}, 1, "--out DIR is required"},
        {"no output", {page}, 1, "--out DIR is required"},
        {"page and site", {page, "--site", fixture("site"), "--out", "OUT"}, 1, "give either a page file or --site SITE"},
        {"neither", {"--out", "OUT"}, 1, "give either a page file or --site SITE"},
        {"two pages", {page, page, "--out", "OUT"}, 1, "give one page file"},
        {"unknown option", {page, "--out", "OUT", "--bogus"}, 1, "unknown option \"--bogus\""},
        {"value missing", {page, "--out"}, 1, "--out needs a value"},
        {"page option on a site", {"--site", fixture("site"), "--out", "OUT", "--page-id", "2"}, 1,
         "belong to the one-page form"},
        {"missing page file", {fixture("nothing.plist"), "--out", "OUT"}, 2, "cannot read the page file"},
        {"no property list", {fixture("broken.plist"), "--out", "OUT"}, 2, "broken.plist"},
        {"missing site", {"--site", fixture("nowhere"), "--out", "OUT"}, 2,
         "/nowhere/site.plist: No such file or directory"},
        {"page id with a slash", {page, "--page-id", "a/b", "--out", "OUT"}, 2, "(id a/b): the id is refused"},
        {"page id with a space", {page, "--page-id", "a b", "--out", "OUT"}, 2, "(id a b): the id is refused"},
        {"empty page id", {page, "--page-id", "", "--out", "OUT"}, 2, "(id ): the id is refused"},
        {"location going up", {page, "--location", "../up", "--out", "OUT"}, 2, "the location \"../up\" is refused"},
        {"absolute location", {page, "--location", "/tmp/x", "--out", "OUT"}, 2, "the location \"/tmp/x\" is refused"},
        {"empty location part", {page, "--location", "a//b", "--out", "OUT"}, 2, "the location \"a//b\" is refused"},
        {"dot location part", {page, "--location", "a/./b", "--out", "OUT"}, 2, "the location \"a/./b\" is refused"},
        {"missing block type", {fixture("missing-block.plist"), "--library", blocks, "--out", "OUT"}, 2,
         "no block type \"org.example.cairns.fixture.nowhere\""},
        {"missing library folder", {page, "--library", fixture("no-blocks"), "--library", blocks, "--out", "OUT"}, 2,
         "the block library folder"},
    };
    for (const ErrorCase &errorCase : cases) {
        SCOPED_TRACE(errorCase.name);
        // A fresh folder for each case, with "out" not yet created, so the check that a refused
        // run creates nothing cannot be fooled by an earlier case.
        QTemporaryDir temporary;
        const QString out = temporary.filePath(QStringLiteral("out"));
        QStringList arguments{QStringLiteral("publish")};
        for (const QString &argument : errorCase.arguments)
            arguments << (argument == QLatin1String("OUT") ? out : argument);
        const CommandResult run = cairns(arguments);
        EXPECT_EQ(run.exitCode, errorCase.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(errorCase.message))) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QLatin1String("cairns publish: "))) << run.err.toStdString();
        if (errorCase.exitCode == 1) {
            // Usage errors end with a pointer to the command's help, as a full sentence after the
            // message.
            EXPECT_TRUE(run.err.endsWith(QLatin1String(". See 'cairns publish --help'.\n"))) << run.err.toStdString();
        }
        // A refused input writes nothing; a problem leaves the page published.
        if (errorCase.exitCode == 2) {
            // For exit 2 the output folder itself must not exist, not just the page file.
            EXPECT_FALSE(QFileInfo::exists(out));
        }
        if (errorCase.exitCode == 3) {
            EXPECT_TRUE(QFileInfo::exists(out + QLatin1String("/index.html")));
            EXPECT_EQ(stderrLines(run).size(), 1) << run.err.toStdString();
        }
    }
}

TEST(CairnsPublish, ASiteWithARefusedPageWritesNothing)
{
    QTemporaryDir temporary;
    const QString site = temporary.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site));
    // One page entry with an id, a location and a template. The site lists four: the first two
    // share id 1, the third shares the first one's empty location, and the fourth has no template
    // key at all.
    const QString page = QStringLiteral("<dict><key>id</key><string>%1</string><key>location</key><string>%2</string>"
                                        "<key>template</key><string>%3</string></dict>");
    ASSERT_TRUE(writeText(site + QLatin1String("/site.plist"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                         "<key>libraries</key><array><string>%1</string></array>"
                                         "<key>pages</key><array>%2%3%4%5</array></dict></plist>")
                              .arg(fixture("blocks"), page.arg("1", "", fixture("simple.plist")),
                                   page.arg("1", "b", fixture("simple.plist")),
                                   page.arg("3", "", fixture("simple.plist")),
                                   QStringLiteral("<dict><key>id</key><string>4</string><key>location</key>"
                                                  "<string>d</string></dict>"))));
    const QString out = temporary.filePath(QStringLiteral("out"));
    const CommandResult run = cairns({"publish", "--site", site, "--out", out});
    EXPECT_EQ(run.exitCode, 2);
    // The program's own lines only: no framework warning about the missing file name.
    const QString in = QStringLiteral(" in ") + site + QStringLiteral("/site.plist: ");
    // One line per refused entry, in the order of the list, each naming the page id and the
    // site.plist path. The first entry draws no line, and the run still writes nothing.
    EXPECT_EQ(stderrLines(run), (QStringList{"cairns publish: page (id 1)" + in + "the id is used by another page",
                                             "cairns publish: page (id 3)" + in + "the location \"\" is used by another page",
                                             "cairns publish: page (id 4)" + in + "no template file is named"}));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A site.plist refused for a missing key names the mistyped key nearest to it;
// a key far from every one the site reads gets no guess.
TEST(CairnsPublish, AMistypedSiteKeyNamesTheKeyMeant)
{
    // The first two markers are kept open: arg("%1", "%2", path) puts %1 and %2 back in place and
    // fills %3 with the template path. page.arg("id", "tempalte") then gives an "id" key set to
    // "home" and a "tempalte" key set to that path.
    const QString page = QStringLiteral("<dict><key>%1</key><string>home</string><key>%2</key><string>%3</string></dict>")
                             .arg("%1", "%2", fixture("simple.plist"));
    struct Case
    {
        const char *name;
        QString pages; // what stands where the "pages" list belongs
        QString line;  // after "cairns publish: <site.plist>: "
    };
    // The capitalised "Pages" still gets a guess; "sheets" is expected to get none.
    const QList<Case> cases = {
        {"list key mistyped", "<key>pagse</key><array>" + page.arg("id", "template") + "</array>",
         "no \"pages\" list; its key \"pagse\" is unknown (did you mean \"pages\"?)"},
        {"list key in capitals", "<key>Pages</key><array>" + page.arg("id", "template") + "</array>",
         "no \"pages\" list; its key \"Pages\" is unknown (did you mean \"pages\"?)"},
        {"list key far off", "<key>sheets</key><array>" + page.arg("id", "template") + "</array>",
         "no \"pages\" list"},
        {"template key mistyped", "<key>pages</key><array>" + page.arg("id", "tempalte") + "</array>",
         "page (id home) has no \"template\"; its key \"tempalte\" is unknown (did you mean \"template\"?)"},
        {"id key mistyped", "<key>pages</key><array>" + page.arg("ID", "template") + "</array>",
         "a page entry has no \"id\"; its key \"ID\" is unknown (did you mean \"id\"?)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QString site = temporary.filePath(QStringLiteral("site"));
        ASSERT_TRUE(QDir().mkpath(site));
        ASSERT_TRUE(writeText(site + QLatin1String("/site.plist"),
                              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                             "<key>libraries</key><array><string>%1</string></array>%2</dict></plist>")
                                  .arg(fixture("blocks"), c.pages)));
        const QString out = temporary.filePath(QStringLiteral("out"));
        const CommandResult run = cairns({"publish", "--site", site, "--out", out});
        EXPECT_EQ(run.exitCode, 2);
        // Exactly one stderr line, prefixed by the site.plist path, for each case.
        EXPECT_EQ(stderrLines(run), QStringList{"cairns publish: " + site + "/site.plist: " + c.line});
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(CairnsPublish, AMissingScriptLibraryIsReported)
{
    QTemporaryDir out;
    QTemporaryDir scripts;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CAIRNS_JAVASCRIPT_DIR points at an empty folder, so jquery/jquery.min.js cannot be found
    // there.
    environment.insert(QStringLiteral("CAIRNS_JAVASCRIPT_DIR"), scripts.path());
    const CommandResult run = publishPage(QStringLiteral("simple.plist"), out.path(), {}, environment);
    // The missing library is a problem, not a refusal: the run exits 3, reports the path it looked
    // for, and writes the page with no jQuery script tag.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(stderrLines(run),
              QStringList{QStringLiteral("cairns publish: page \"simple\" (id 1): the script library %1/jquery/jquery.min.js is "
                                         "missing; install it (scripts/install-deps.sh)")
                              .arg(scripts.path())});
    EXPECT_FALSE(readText(out.filePath("index.html")).contains(QLatin1String("jquery.min.js")));
}

TEST(CairnsPublish, Help)
{
    const CommandResult help = cairns({"publish", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help for the subcommand goes to stdout with exit 0; the top-level help must list publish
    // among the commands.
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: cairns publish PAGE.plist --out DIR")));
    EXPECT_TRUE(cairns({"--help"}).out.contains(QLatin1String("  publish ")));
}

} // namespace
