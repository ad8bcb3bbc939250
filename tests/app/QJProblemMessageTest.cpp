/*
 * Runs the cairns publish command on one-page property lists written into a temporary folder, and
 * checks each problem line it prints, its exit code and whether the page was written. writePage
 * builds a plist whose top-level "cairns" array holds one dictionary per item, and item builds a
 * dictionary body from a "type" key plus raw extra XML. The ProblemMessages fixture feeds both to
 * the command with the title "Stones", the id "home" and the fixture block library. A block type
 * no library holds is expected to exit 2 with no index.html. Every other problem is expected to
 * exit 3 with the page still published.
 */
#include "app/QJCairnsCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file or folder of tests/fixtures.
QString testFixture(const QString &path)
{
    // The path is the CAIRNS_SOURCE_DIR variable joined to tests/fixtures, read on each call, so
    // the variable must be set in the test's environment for the block library to be found.
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/tests/fixtures/") + path;
}

// A page file whose "cairns" list holds the items, each a dictionary's inner XML.
bool writePage(const QString &path, const QStringList &items)
{
    // The XML is assembled without escaping, so each item must already be well-formed plist XML;
    // writePage(p, {item("x")}) puts <dict><key>type</key><string>x</string></dict> inside the
    // array.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>cairns</key><array>");
    for (const QString &item : items)
        text += QStringLiteral("<dict>%1</dict>").arg(item);
    text += QStringLiteral("</array></dict></plist>\n");
    QFile file(path);
    // True only if the file opens and the byte count written equals the UTF-8 size; a short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// One "cairns" entry: the "type" key holds a block identifier or an element such as "%text%",
// taken as Latin-1, followed by more exactly as given, for example further keys or a nested
// "cairns" array.
QString item(const char *type, const QString &more = QString())
{
    return QStringLiteral("<key>type</key><string>%1</string>").arg(QLatin1String(type)) + more;
}

// The page "Stones" with the id "home", built from the fixture blocks.
class ProblemMessages : public ::testing::Test
{
protected:
    // Each test writes its page and output into this folder, so an unusable folder stops the test
    // before any run.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A failed page write is recorded but the command still runs. Options are appended after the
    // fixed arguments, for example {"--quiet"} or {"--verbose"}.
    CommandResult publish(const QStringList &items, const QStringList &options = {})
    {
        if (!writePage(page(), items))
            ADD_FAILURE() << "cannot write " << page().toStdString();
        return cairns(QStringList{"publish", page(), "--title", "Stones", "--page-id", "home", "--library", box(), "-o",
                                  out()}
                      + options);
    }

    // The same page path is rewritten by every publish call of a test.
    QString page() const { return folder.filePath(QStringLiteral("stones.plist")); }
    // The output folder is "out" inside the temporary folder and is absent until a published run
    // creates it.
    QString out() const { return folder.filePath(QStringLiteral("out")); }
    static QString box() { return testFixture(QStringLiteral("publish/blocks")); }

    // The cases of one test share this folder, so each run overwrites the page file and writes
    // into the same output folder.
    QTemporaryDir folder;
};

// Each kind of problem is one line in the author's terms: the page by title and
// id, the block by title and uid, the key, child or file, and what to do.
TEST_F(ProblemMessages, EachKindIsOneLineInTheAuthorsTerms)
{
    // The context every box problem line opens with: the page by title and id, then the block by
    // title and type identifier.
    const QString boxBlock =
        QStringLiteral("page \"Stones\" (id home), block \"Box\" (org.example.cairns.fixture.box)");
    struct Case
    {
        const char *name;
        QStringList items;
        QString line;
    };
    // Cases run in this order against one shared output folder. The two refused cases come first,
    // before any run has written index.html, so their check that index.html is absent depends on
    // that order.
    const QList<Case> cases = {
        {"block type mistyped",
         {item("org.example.cairns.fixture.bx")},
         QStringLiteral("page \"Stones\" (id home): no block type \"org.example.cairns.fixture.bx\" in the library "
                        "folders searched (%1); the closest is \"org.example.cairns.fixture.box\"; correct the "
                        "\"type\" in %2 or add the block's bundle to a library folder")
             .arg(box(), page())},
        {"block type unknown",
         {item("com.example.elsewhere.slideshow")},
         QStringLiteral("page \"Stones\" (id home): no block type \"com.example.elsewhere.slideshow\" in the library "
                        "folders searched (%1); correct the \"type\" in %2 or add the block's bundle to a library "
                        "folder")
             .arg(box(), page())},
        {"key mistyped",
         {item("org.example.cairns.fixture.box", "<key>txet</key><string>Hello</string>")},
         QStringLiteral("%1: the key \"txet\" in %2 is no property of the block (did you mean \"text\"?) and is "
                        "ignored; correct or remove it")
             .arg(boxBlock, page())},
        {"key unknown",
         {item("org.example.cairns.fixture.box", "<key>colour</key><string>red</string>")},
         QStringLiteral("%1: the key \"colour\" in %2 is no property of the block and is ignored; correct or remove it")
             .arg(boxBlock, page())},
        {"child without a place",
         {item("org.example.cairns.fixture.box",
               "<key>cairns</key><array><dict>" + item("%text%") + "</dict></array>")},
         QStringLiteral("%1: item 1 of its \"cairns\" list in %2, a text element, has no place in the block's template "
                        "and is not published; move it to a block that takes a text element, or remove it")
             .arg(boxBlock, page())},
        {"block without a place",
         {item("org.example.cairns.fixture.box",
               "<key>cairns</key><array><dict>" + item("org.example.cairns.fixture.box") + "</dict></array>")},
         QStringLiteral("%1: item 1 of its \"cairns\" list in %2, the block \"org.example.cairns.fixture.box\", has no "
                        "place in the block's template and is not published; move it into a container, or remove it")
             .arg(boxBlock, page())},
        {"any other log line",
         {QStringLiteral("<key>text</key><string>No type</string>")},
         QStringLiteral("page \"Stones\" (id home): addTemplateCairn: a template item without a type is skipped")},
        {"field an element lacks",
         {item("%text%", "<key>default###stoneCount</key><integer>3</integer>")},
         QStringLiteral("page \"Stones\" (id home), a text element: the key \"default###stoneCount\" in %1 is refused: "
                        "no such field; correct or remove it")
             .arg(page())},
        {"value a field cannot take",
         {item("org.example.cairns.fixture.box", "<key>default###borderColor</key><integer>7</integer>")},
         QStringLiteral("%1: the value 7 for \"default###borderColor\" in %2 is refused: no such value; correct or "
                        "remove it")
             .arg(boxBlock, page())},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // --quiet keeps stdout empty and leaves only problem lines on stderr, so the whole of
        // stderr can be compared with one expected line.
        const CommandResult run = publish(test.items, {QStringLiteral("--quiet")});
        EXPECT_EQ(run.err.toStdString(), ("cairns publish: " + test.line + "\n").toStdString());
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // A block type no library holds refuses the run; anything else leaves
        // the page published as the rest of it stands.
        const bool refused = test.line.contains(QLatin1String(": no block type "));
        // Exit 2 marks refused input and exit 3 a run that published with problems; the "key
        // unknown" case, for example, expects 3 and an index.html.
        EXPECT_EQ(run.exitCode, refused ? 2 : 3);
        EXPECT_EQ(QFileInfo::exists(out() + QLatin1String("/index.html")), !refused);
    }
}

// A field key no block or element has names the nearest field it may have
// meant, written as the key was; a key far from every field gets no guess.
TEST_F(ProblemMessages, AMistypedFieldKeyNamesTheNearestField)
{
    const QString boxBlock =
        QStringLiteral("page \"Stones\" (id home), block \"Box\" (org.example.cairns.fixture.box)");
    const QString textElement = QStringLiteral("page \"Stones\" (id home), a text element");
    struct Case
    {
        const char *type;
        const char *key;
        const char *meant; // none when no field is near
    };
    // Each misspelling is one small edit of a real field: swapped letters in marginWidht and
    // fontSzie, a lowercase letter in paddingwidth, a dropped letter in bordrColor and
    // borderRadiusTopLef. stoneCount is expected to get no guess.
    const Case cases[] = {
        {"org.example.cairns.fixture.box", "marginWidht", "marginWidth"},
        {"org.example.cairns.fixture.box", "paddingwidth", "paddingWidth"},
        {"org.example.cairns.fixture.box", "bordrColor", "borderColor"},
        {"org.example.cairns.fixture.box", "borderRadiusTopLef", "borderRadiusTopLeft"},
        {"%text%", "fontSzie", "fontSize"},
        {"org.example.cairns.fixture.box", "stoneCount", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const CommandResult run =
            publish({item(c.type, QStringLiteral("<key>default###%1</key><integer>3</integer>").arg(c.key))},
                    {QStringLiteral("--quiet")});
        // Only the "%text%" case reports a text element; every other case reports the box block.
        const QString where = QLatin1String(c.type) == QLatin1String("%text%") ? textElement : boxBlock;
        // The guess keeps the "default###" prefix as the key was written, giving " (did you mean
        // \"default###marginWidth\"?)"; when meant is null the message has no parenthesis at all.
        const QString guess = c.meant ? QStringLiteral(" (did you mean \"default###%1\"?)").arg(c.meant) : QString();
        EXPECT_EQ(run.err.toStdString(),
                  QStringLiteral("cairns publish: %1: the key \"default###%2\" in %3 is refused: no such field%4; "
                                 "correct or remove it\n")
                      .arg(where, c.key, page(), guess)
                      .toStdString());
        // An unknown field is a problem, not a refusal, so every case still publishes and exits 3.
        EXPECT_EQ(run.exitCode, 3);
    }
}

// A child its block's template has no place for is still left out of the page.
TEST_F(ProblemMessages, AChildWithoutAPlaceIsNotPublished)
{
    // The box holds the text "Outside" and a nested %html% element whose content is "Inside". The
    // checks expect the box template to place its own text but to have no place for the child.
    const CommandResult run = publish({item("org.example.cairns.fixture.box",
                                            "<key>text</key><string>Outside</string><key>cairns</key><array><dict>"
                                                + item("%html%", "<key>content</key><string>Inside</string>")
                                                + "</dict></array>")});
    // The skipped child counts as a problem, so the run exits 3 while still writing index.html.
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    QFile index(out() + QLatin1String("/index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray html = index.readAll();
    EXPECT_TRUE(html.contains("Outside"));
    EXPECT_FALSE(html.contains("Inside"));
}

// The framework's own log lines show only with --verbose, each once; the
// summary line ends a run unless --quiet.
TEST_F(ProblemMessages, VerboseShowsTheLogOnceAndQuietOnlyProblems)
{
    // Two identical boxes carry the same mistyped key, yet the plain run prints a single problem
    // line.
    const QStringList items = {item("org.example.cairns.fixture.box", "<key>txet</key><string>Hello</string>"),
                               item("org.example.cairns.fixture.box", "<key>txet</key><string>Hello</string>")};
    // The framework's own log line; it must appear only with --verbose, and then only once for the
    // two boxes.
    const QString logLine = QStringLiteral("configureWithDictionary: the block org.example.cairns.fixture.box "
                                           "defines no property 'txet'; its value is ignored\n");

    const CommandResult plain = publish(items);
    EXPECT_EQ(plain.exitCode, 3);
    EXPECT_EQ(plain.err.count(QLatin1Char('\n')), 1) << plain.err.toStdString();
    EXPECT_FALSE(plain.err.contains(logLine));
    // Without --quiet, stdout lists the written page and then the summary, whose "1 problem"
    // matches the single stderr line.
    EXPECT_TRUE(plain.out.startsWith(out() + QLatin1String("/index.html\n1 page published, ")))
        << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QLatin1String(" files written, 1 problem in "))) << plain.out.toStdString();

    const CommandResult verbose = publish(items, {QStringLiteral("--verbose")});
    EXPECT_EQ(verbose.exitCode, 3);
    EXPECT_EQ(verbose.err.count(logLine), 1) << verbose.err.toStdString();
    // --verbose adds the log line but still only one "cairns publish: " problem line.
    EXPECT_EQ(verbose.err.count(QLatin1String("cairns publish: ")), 1) << verbose.err.toStdString();

    const CommandResult quiet = publish(items, {QStringLiteral("--quiet")});
    EXPECT_EQ(quiet.exitCode, 3);
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();
    // --quiet changes only stdout: stderr must equal the plain run's, byte for byte.
    EXPECT_EQ(quiet.err, plain.err);
}

} // namespace
