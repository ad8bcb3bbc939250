// A page file's value that its property cannot take is one problem line, and
// the property's default is published in its place: a value never shapes a
// tag name, an attribute or a CSS rule it was not meant for.

#include "app/QJCairnsCommand.h"
#include "app/QJPageFileSite.h"
#include "app/QJSampleSite.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture library for the Kinds block, under the source folder named by CAIRNS_SOURCE_DIR;
// qEnvironmentVariable gives an empty string when it is unset, so the path then starts at the
// root.
QString library()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/tests/fixtures/values");
}

using namespace QJPageFileSite;

// A page file holding one Kinds block with the given keys (inner XML).
QString kindsPage(const QString &keys)
{
    // The block's type and its mutable flag always come first in the dict, and the case's keys are
    // appended after them.
    return pageFile({QStringLiteral("<key>type</key><string>org.example.cairns.fixture.kinds</string>"
                                    "<key>mutable</key><true/>")
                     + keys});
}

// One row of the table: the keys written into the block, the expected problem text, and strings
// the published output must and must not contain.
struct Case
{
    const char *name;
    QString keys;    // the page file's keys for the block
    // Still holds a %1 for the page file's path, which the tests fill in with arg(page) when
    // building the expected error output.
    QString line;    // the problem line after the page and the block; empty for none
    QStringList published; // in the page's HTML or its style sheet
    QStringList absent;    // in neither
};

QList<Case> cases()
{
    // Placeholders: %1 key, %2 value as quoted in the message, %3 where the page path goes, %4
    // what the property takes.
    const QString unfit = QStringLiteral(": the key \"%1\" in %3 has the value %2, which the property cannot take (it "
                                         "takes %4); its default is published in its place (correct the value or "
                                         "remove the key)");
    const auto line = [&](const char *key, const char *value, const char *takes) {
        // The multi-argument arg fills %1 to %4 in one pass and does not rescan what it inserts,
        // so the literal "%1" passed for %3 survives. For example, line("size", "200", "a number
        // from 8 to 72") gives ': the key "size" in %1 has the value 200, ...'.
        return unfit.arg(QLatin1String(key), QLatin1String(value), QStringLiteral("%1"), QLatin1String(takes));
    };
    // Shared "takes" wording for properties that accept no value from a page file.
    const char *noNote = "no value: it is a note in the block's settings";
    const char *computed = "no value: the block computes it";
    // Each unfit case expects the property's default in the output, such as an h2 title, #336699
    // and 16px, and checks that the bad value itself is absent. For instance, "12px; color: red"
    // must not leave "color: red" in any style sheet. The picture case has its own wording, and
    // the last case has no problem line and expects every given value to be published.
    return {
        {"select given text", "<key>level</key><string>one</string>",
         line("level", "\"one\"", "one of 1 (Largest), 2 (Large), 3 (Medium)"), {"<h2 class=\"kinds-title\""},
         {"<hone", "hone>"}},
        {"select given no choice", "<key>level</key><integer>7</integer>",
         line("level", "7", "one of 1 (Largest), 2 (Large), 3 (Medium)"), {"<h2 class=\"kinds-title\""}, {"<h7"}},
        {"select given a choice as text", "<key>level</key><string>3</string>",
         line("level", "\"3\"", "one of 1 (Largest), 2 (Large), 3 (Medium)"), {"<h2 class=\"kinds-title\""}, {"<h3"}},
        {"colour given a word", "<key>colour</key><string>reddish</string>",
         line("colour", "\"reddish\"", "a colour such as #aa2200"),
         {"color: #336699", "background-color: #336699"}, {"reddish"}},
        {"colour given a number", "<key>colour</key><integer>255</integer>",
         line("colour", "255", "a colour such as #aa2200"), {"color: #336699"}, {"color: 255"}},
        {"slider above its range", "<key>size</key><integer>200</integer>",
         line("size", "200", "a number from 8 to 72"), {"font-size: 16px"}, {"200"}},
        {"number below its range", "<key>gap</key><real>-3.5</real>",
         line("gap", "-3.5", "a number from 0 to 20"), {"padding: 4px", "data-total=\"5\""}, {"-3", "-4"}},
        {"number given text", "<key>gap</key><string>12px; color: red</string>",
         line("gap", "\"12px; color: red\"", "a number from 0 to 20"), {"padding: 4px"}, {"color: red"}},
        {"checkbox given text", "<key>framed</key><string>dotted</string>",
         line("framed", "\"dotted\"", "true or false"), {"border-style: solid"}, {"dotted"}},
        {"text given a number", "<key>caption</key><integer>42</integer>", line("caption", "42", "text"),
         {">Caption</a>"}, {">42<"}},
        {"text given a list", "<key>caption</key><array><string>a</string></array>",
         line("caption", "a list", "text"), {">Caption</a>"}, {}},
        {"link given a number", "<key>target</key><integer>7</integer>",
         line("target", "7", "an address as text"), {"href=\"#kinds\""}, {"href=\"7\""}},
        {"note given a value", "<key>note</key><string>Visible?</string>", line("note", "\"Visible?\"", noNote),
         {}, {"Visible?"}},
        {"divider given a value", "<key>line</key><true/>", line("line", "true", noNote), {}, {}},
        {"computed number given a value", "<key>total</key><integer>99</integer>", line("total", "99", computed),
         {"data-total=\"5\""}, {"data-total=\"99\""}},
        {"fetched content given a value", "<key>fetched</key><string>&lt;b&gt;bold&lt;/b&gt;</string>",
         line("fetched", "\"<b>bold</b>\"", computed), {"data-fetched=\"\""}, {"bold"}},
        {"derived picture given a value", "<key>thumb</key><string>big.png</string>",
         line("thumb", "\"big.png\"", computed), {}, {"big.png"}},
        {"picture given a number", "<key>picture</key><integer>3</integer>",
         QStringLiteral(": the picture \"\" given for \"picture\" in %1 is refused: give the picture's path relative "
                        "to the site folder as text; it is not published (name a picture by its path inside the site "
                        "folder)"),
         {}, {"<img"}},
        {"every value one its property takes",
         "<key>level</key><integer>3</integer><key>colour</key><string>#aa2200</string>"
         "<key>size</key><integer>72</integer><key>gap</key><real>0</real><key>framed</key><false/>"
         "<key>caption</key><string>Stones</string><key>target</key><string>#top</string>",
         QString(),
         {"<h3 class=\"kinds-title\"", "color: #aa2200", "font-size: 72px", "padding: 0px", "border-style: none",
          ">Stones</a>", "href=\"#top\"", "data-total=\"1\""},
         {}},
    };
}

// Every case reuses one page file, overwriting it before each publish, but publishes into its own
// output folder.
TEST(UnfitValues, EachKindNamesWhatItTakesAndPublishesItsDefault)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString page = folder.filePath(QStringLiteral("stones.plist"));
    // Location prefix of each problem line; it matches the --title and --page-id passed to the
    // command below.
    const QString where = QStringLiteral("page \"Stones\" (id home), block \"Kinds\" (org.example.cairns.fixture.kinds)");
    for (const Case &test : cases()) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeFile(page, kindsPage(test.keys)));
        // The case name, with spaces turned to dashes, makes the output folder distinct for each
        // case.
        const QString out = folder.filePath(QStringLiteral("out-%1").arg(QLatin1String(test.name)).replace(' ', '-'));
        // The whole of stderr is compared below, so any extra output would fail the check, not
        // just a wrong problem line.
        const CommandResult run = cairns({"publish", page, "--title", "Stones", "--page-id", "home", "--library",
                                          library(), "-o", out, "--quiet"});
        // Expected stderr is "cairns publish: ", then the location, then the case's line with the
        // page path filled in, then a newline. It is empty when the case has no line.
        const QString expected =
            test.line.isEmpty() ? QString() : QStringLiteral("cairns publish: ") + where + test.line.arg(page) + '\n';
        EXPECT_EQ(run.err.toStdString(), expected.toStdString());
        // Exit code 3 when a problem line is reported, 0 for a fully fit block.
        EXPECT_EQ(run.exitCode, test.line.isEmpty() ? 0 : 3);

        const QString index = out + QLatin1String("/index.html");
        // HTML and every CSS file under files are joined into one string, so each expected string
        // may sit in either.
        QString published = readFile(index);
        const QDir files(out + QLatin1String("/files"));
        for (const QString &sheet : files.entryList({QStringLiteral("*.css")}, QDir::Files))
            published += readFile(files.filePath(sheet));
        for (const QString &text : test.published)
            EXPECT_TRUE(published.contains(text)) << text.toStdString() << "\n" << published.toStdString();
        for (const QString &text : test.absent)
            EXPECT_FALSE(published.contains(text)) << text.toStdString() << "\n" << published.toStdString();
        // Even with a default substituted, the page must still pass tidy.
        QJSampleSite::expectTidyClean(index);
    }
}

// `site new --from` reads page files as publishing does, and reports the same
// line for each value, exiting 3 as publishing does.
TEST(UnfitValues, ASiteDocumentMadeFromTheFolderReportsThemToo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // writeSite returns the page file's path inside the new site folder, or a null string when it
    // could not be written.
    const QString page = writeSite(folder.filePath(QStringLiteral("site")), library());
    ASSERT_FALSE(page.isNull());
    const QString where = QStringLiteral("page \"Stones\" (id home), block \"Kinds\" (org.example.cairns.fixture.kinds)");
    // Numbers each site document, so every case creates a fresh file rather than running `site
    // new` on an existing path.
    int document = 0;
    for (const Case &test : cases()) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeFile(page, kindsPage(test.keys)));
        const QString path = folder.filePath(QStringLiteral("%1.cairnssite").arg(++document));
        // Only stderr and the exit code are checked here; the document's content is not inspected.
        const CommandResult run = cairns({"site", "new", path, "--from", folder.filePath(QStringLiteral("site"))});
        // Same line as publishing, with the "cairns site: " prefix instead.
        const QString expected =
            test.line.isEmpty() ? QString() : QStringLiteral("cairns site: ") + where + test.line.arg(page) + '\n';
        EXPECT_EQ(run.err.toStdString(), expected.toStdString());
        EXPECT_EQ(run.exitCode, test.line.isEmpty() ? 0 : 3);
    }
}

} // namespace
