/*
 * Checks the site document end to end: creating it with `cairns site new` or `saveTwoPages`,
 * opening, saving and reopening it, keeping damaged pages, restoring a missing document from a
 * sibling copy, the exit codes of `cairns site`, and publishing. The helpers copy fixture trees
 * into each test's own temporary folder and take byte-for-byte snapshots, so a test can compare
 * whole folders before and after a command. All `QJSiteDocument` objects share one framework
 * loader, loaded the first time any test asks for it. A document must exist on disk before it is
 * opened, and `pageState` is compared only within one document's own sessions.
 */
#include "app/QJCairnsCommand.h"
#include "QJFrameworkLoader.h"
#include "document/QJDocumentWriter.h"
#include "document/QJSiteDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The framework of this build, loaded once for the test program.
QJFrameworkLoader &loader()
{
    // The lambda runs once, through static local initialisation. If loading fails, only the test
    // that first asked records the failure, and every later test gets the same unloaded instance
    // back.
    static QJFrameworkLoader *loaded = [] {
        static QJFrameworkLoader instance;
        EXPECT_TRUE(instance.load(QStringLiteral(CAIRNS_BINARY_DIR "/bin"))) << instance.errorString().toStdString();
        return &instance;
    }();
    return *loaded;
}

// A saved document of two pages built from the sample blocks, without pictures:
// "Welcome" on page 1, "About us" on page 2 (location "2").
bool saveTwoPages(const QString &path)
{
    QJSiteDocument document(loader());
    const QString examples = qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/blocks");
    // Builds a minimal plist holding one headline block. The title is pasted into the XML
    // unescaped, so callers must pass plain text with no markup characters.
    auto headline = [](const char *title) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key>"
                          "<array><dict><key>type</key><string>org.example.cairns.headline</string><key>title</key>"
                          "<string>")
            + title + "</string></dict></array></dict></plist>\n";
    };
    QList<QJPageProblem> problems;
    // The chain stops at the first step that fails, so `errorString()` describes that step. Page 1
    // has an empty location and page 2 has location "2"; the publishing test relies on this to
    // find `index.html` and `2/index.html`.
    const bool saved = document.create(path, QStringLiteral("Two pages"), {examples})
        && document.addPage(QStringLiteral("1"), QStringLiteral("Home"), QString(), headline("Welcome"), &problems)
        && document.addPage(QStringLiteral("2"), QStringLiteral("About"), QStringLiteral("2"), headline("About us"),
                            &problems)
        && document.save();
    // `EXPECT` rather than `ASSERT`, because `ASSERT` can only return from a void function.
    // Callers assert on the returned value instead.
    EXPECT_TRUE(saved) << document.errorString().toStdString();
    return saved;
}

QString fixtureFolder()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/tests/fixtures/document");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty bytes, so it compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed `ASSERT` here returns only from this helper. The failure is recorded, but the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Every file under a folder by relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are paths relative to the folder, and `QMap` keeps them sorted, so two snapshots
    // compare equal exactly when the same names hold the same bytes. A folder that does not exist
    // gives an empty map.
    QMap<QString, QByteArray> files;
    // Hidden and system files are included, so dot-named leftovers also count as differences.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

void copyTree(const QString &from, const QString &to)
{
    // Only files are copied, so empty subfolders of the source are not recreated. Each file's
    // parent folder is made first, because snapshot keys can name nested paths.
    QDir().mkpath(to);
    const QMap<QString, QByteArray> files = snapshot(from);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + it.key()).absolutePath());
        writeAll(to + QLatin1Char('/') + it.key(), it.value());
    }
}

// The fixture site beside its block library, in a folder of its own. Its pages'
// pictures come from a template block's bundle.
QString makeSite(const QTemporaryDir &temporary)
{
    const QString site = temporary.filePath(QStringLiteral("site"));
    // The site and the block library land side by side under the temporary folder, keeping the
    // same relative layout they have in the fixtures.
    copyTree(fixtureFolder() + QStringLiteral("/site"), site);
    copyTree(fixtureFolder() + QStringLiteral("/blocks"), temporary.filePath(QStringLiteral("blocks")));
    return site;
}

QStringList texts(const QJsonValue &value)
{
    QStringList list;
    // A value that is not an array gives an empty list. An item that is not a string becomes an
    // empty string.
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

// What a reopened document must give back: per page its settings, tree, global
// values and image names (found and missing).
QStringList pageState(QJSiteDocument &document)
{
    // Six lines per page: identity, tree, node count, found images, missing images and global
    // keys. Comparing two states therefore checks page order and every one of these.
    QStringList state;
    for (const QJSiteDocument::Page &page : document.pages()) {
        const QJsonObject report = document.report(page, true, false);
        state << page.entry.id + QLatin1Char(' ') + page.title + QLatin1Char(' ') + page.location
              << report.value(QStringLiteral("tree")).toString()
              << QString::number(report.value(QStringLiteral("nodeCount")).toInt())
              << QStringLiteral("found ") + texts(report.value(QStringLiteral("imagesFound"))).join(QLatin1Char(','))
              << QStringLiteral("missing ") + texts(report.value(QStringLiteral("imagesMissing"))).join(QLatin1Char(','))
              << QStringLiteral("globals ")
                     + report.value(QStringLiteral("globalProperties")).toObject().keys().join(QLatin1Char(','));
    }
    return state;
}

QStringList siblingsOf(const QString &path)
{
    const QFileInfo info(path);
    // Matches hidden neighbours named like ".Fixture.cairnssite.saving-partial". An empty list
    // means no interim copy is left beside the document.
    return QDir(info.absolutePath())
        .entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*-*")}, QDir::AllEntries | QDir::Hidden);
}

class SiteDocument : public ::testing::Test
{
protected:
    // Declared before `documentPath`, whose initialiser calls `temporary`, so the folder must
    // exist first. Each test gets a fresh folder, removed when the test ends.
    QTemporaryDir temporary;
    QString documentPath = temporary.filePath(QStringLiteral("Fixture.cairnssite"));
};

TEST_F(SiteDocument, TwoPagesWithImagesComeBackAfterTwoSaves)
{
    const CommandResult made = cairns({QStringLiteral("site"), QStringLiteral("new"), documentPath, QStringLiteral("--from"),
                                       makeSite(temporary)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Other tests in this program may leave store folders behind (forked saves
    // stopped on purpose), which a run of the program removes once their
    // process is gone; so this one compares against what was there after it.
    const QDir cache(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/org.cairns.CairnsKit"));
    // Only entries that appear after this point are blamed on this test.
    const QStringList cachedBefore = cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QStringList first;
    {
        QJSiteDocument document(loader());
        ASSERT_TRUE(document.open(documentPath)) << document.errorString().toStdString();
        ASSERT_EQ(document.pages().size(), 2);
        EXPECT_EQ(document.index().title, QStringLiteral("Document Fixture"));
        // Taken before any save, so the two saves below must leave the state exactly as it was
        // opened.
        first = pageState(document);
        // Each page holds its two pictures, copied into the document under new names.
        const QJsonObject home = document.report(document.pages()[0], false, false);
        EXPECT_EQ(texts(home.value(QStringLiteral("imagesFound"))).size(), 2) << first.join('\n').toStdString();
        EXPECT_TRUE(texts(home.value(QStringLiteral("imagesMissing"))).isEmpty());
        EXPECT_EQ(document.pages()[1].location, QStringLiteral("about/team"));
        EXPECT_TRUE(first.contains(QStringLiteral("globals shared-stones"))) << first.join('\n').toStdString();
        ASSERT_TRUE(document.save()) << document.errorString().toStdString();
        ASSERT_TRUE(document.save()) << document.errorString().toStdString();
        EXPECT_EQ(pageState(document), first);
    }
    // The document was destroyed when the block closed, so both checks see what closing left
    // behind.
    EXPECT_TRUE(siblingsOf(documentPath).isEmpty()) << siblingsOf(documentPath).join(' ').toStdString();
    // Closing cleaned up every store's working and save folders.
    EXPECT_EQ(cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), cachedBefore);

    const QMap<QString, QByteArray> files = snapshot(documentPath);
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("2")}) {
        // A substring filter, so "pages/1/files/" also matches nested names under it. Three files
        // are expected: two pictures and log.txt.
        const QStringList pageFiles = QStringList(files.keys()).filter(QStringLiteral("pages/%1/files/").arg(id));
        EXPECT_EQ(pageFiles.size(), 3) << pageFiles.join(' ').toStdString(); // the pictures and log.txt
    }

    QJSiteDocument reopened(loader());
    ASSERT_TRUE(reopened.open(documentPath)) << reopened.errorString().toStdString();
    EXPECT_EQ(pageState(reopened), first);
    // The store log travels with the page: this session's log follows the saved one.
    const QString log = reopened.report(reopened.pages()[0], false, true).value(QStringLiteral("log")).toString();
    EXPECT_GE(log.count(QStringLiteral("--- save ---")), 3) << log.toStdString();
}

TEST_F(SiteDocument, PicturesAreFoundInTheSavedDocumentOnceTheStoreCacheIsGone)
{
    const CommandResult made = cairns({QStringLiteral("site"), QStringLiteral("new"), documentPath, QStringLiteral("--from"),
                                       makeSite(temporary)});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QJSiteDocument document(loader());
    ASSERT_TRUE(document.open(documentPath)) << document.errorString().toStdString();
    const QStringList before = pageState(document);
    const QString moved = temporary.filePath(QStringLiteral("Moved.cairnssite"));
    // Saving under a new name moves the document, and later plain saves write to `moved`.
    ASSERT_TRUE(document.save(moved)) << document.errorString().toStdString();
    EXPECT_EQ(document.path(), moved);

    // The working copies and the last save's copies go with the cache, and the
    // document that was opened goes too: the stores' opened containers now name
    // the copy the save wrote, so the next save still finds every picture.
    ASSERT_TRUE(QDir(qEnvironmentVariable("XDG_CACHE_HOME")).removeRecursively());
    // With the cache and the opened document both gone, the only copy left to draw from is the one
    // the save-as wrote.
    ASSERT_TRUE(QDir(documentPath).removeRecursively());
    ASSERT_TRUE(document.save()) << document.errorString().toStdString();
    document.close();

    QJSiteDocument reopened(loader());
    ASSERT_TRUE(reopened.open(moved)) << reopened.errorString().toStdString();
    EXPECT_EQ(pageState(reopened), before);
}

// Page data that is no archive, and an archive whose root reference is
// "$null" while its objects are there: each page is damaged, and its original
// is kept, never saved over with the empty page it reads as.
TEST_F(SiteDocument, ADamagedPageKeepsItsOriginalThroughLaterSaves)
{
    for (const QString &fixture : {QStringLiteral("damaged"), QStringLiteral("null-root")}) {
        // Labels every failure in this iteration with the fixture's name.
        SCOPED_TRACE(fixture.toStdString());
        const QString original = fixtureFolder() + QStringLiteral("/%1.cairnssite").arg(fixture);
        const QString document = temporary.filePath(fixture + QStringLiteral(".cairnssite"));
        copyTree(original, document);

        const CommandResult opened = cairns({QStringLiteral("site"), QStringLiteral("open"), document});
        // Exit code 3 reports a damaged page. The snapshot check below shows that opening alone
        // changed no byte.
        EXPECT_EQ(opened.exitCode, 3) << opened.err.toStdString();
        EXPECT_TRUE(opened.out.contains(QLatin1String("damaged: yes"))) << opened.out.toStdString();
        EXPECT_EQ(snapshot(document), snapshot(original)); // opening writes nothing

        const CommandResult saved = cairns({QStringLiteral("site"), QStringLiteral("save"), document});
        EXPECT_EQ(saved.exitCode, 3) << saved.err.toStdString();
        // The first save still answers 3, but it leaves the untouched page data in
        // pages/1.recovery. The second save must not overwrite that copy.
        const QString recovery = document + QStringLiteral("/pages/1.recovery");
        EXPECT_EQ(snapshot(recovery), snapshot(original + QStringLiteral("/pages/1")));

        // The page now opens whole from its re-written data; the original stays.
        const CommandResult again = cairns({QStringLiteral("site"), QStringLiteral("save"), document});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(snapshot(recovery), snapshot(original + QStringLiteral("/pages/1")));
        const CommandResult reopened = cairns({QStringLiteral("site"), QStringLiteral("open"), document});
        EXPECT_EQ(reopened.exitCode, 0) << reopened.err.toStdString();
        EXPECT_TRUE(reopened.out.contains(QLatin1String("damaged: no"))) << reopened.out.toStdString();
        EXPECT_TRUE(reopened.out.contains(QLatin1String("recovery copies: pages/1.recovery")))
            << reopened.out.toStdString();
        // The page's sub-container and files travel with every save.
        EXPECT_TRUE(readAll(document + QStringLiteral("/pages/1/subsandwiches/extra/filling.plist"))
                        .contains("a sub-container carried through"));
        EXPECT_TRUE(QFileInfo(document + QStringLiteral("/pages/1/files/photo.png")).isFile());
    }
}

TEST_F(SiteDocument, AMissingDocumentIsRestoredFromAWholeSiblingOnly)
{
    ASSERT_TRUE(saveTwoPages(documentPath));
    const QMap<QString, QByteArray> saved = snapshot(documentPath);
    const QString parent = QFileInfo(documentPath).absolutePath();
    // A copy without its index was cut short: it never stands in for the document.
    const QString partial = parent + QStringLiteral("/.Fixture.cairnssite.saving-partial");
    // This copy has no index file, so it counts as cut short and must never be picked to restore
    // the document.
    copyTree(documentPath, partial);
    QFile::remove(partial + QLatin1Char('/') + QJDocumentWriter::indexFileName());
    const QString whole = parent + QStringLiteral("/.Fixture.cairnssite.old-whole");
    // The whole copy takes the document's place, and `open` is expected to restore the document
    // from it byte for byte.
    ASSERT_TRUE(QDir().rename(documentPath, whole));

    const CommandResult restored = cairns({QStringLiteral("site"), QStringLiteral("open"), documentPath});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(snapshot(documentPath), saved);
    // Only a locked save removes what an interrupted one left.
    EXPECT_TRUE(QFileInfo::exists(partial));
    // The save removes the partial copy that the open left in place.
    EXPECT_EQ(cairns({QStringLiteral("site"), QStringLiteral("save"), documentPath}).exitCode, 0);
    EXPECT_TRUE(siblingsOf(documentPath).isEmpty()) << siblingsOf(documentPath).join(' ').toStdString();

    // With no sibling left, nothing can restore the document, so `open` answers 2.
    ASSERT_TRUE(QDir(documentPath).removeRecursively());
    const CommandResult missing = cairns({QStringLiteral("site"), QStringLiteral("open"), documentPath});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QLatin1String("no document at"))) << missing.err.toStdString();
}

TEST_F(SiteDocument, CommandsAnswerTheirExitCodes)
{
    ASSERT_TRUE(saveTwoPages(documentPath));
    const QString damaged = temporary.filePath(QStringLiteral("Damaged.cairnssite"));
    copyTree(fixtureFolder() + QStringLiteral("/damaged.cairnssite"), damaged);
    const QString newer = temporary.filePath(QStringLiteral("Newer.cairnssite"));
    copyTree(documentPath, newer);
    const QString index = newer + QLatin1Char('/') + QJDocumentWriter::indexFileName();
    // Every "<integer>1</integer>" in the index becomes 2. The check after the cases expects
    // exactly one "<integer>2</integer>", so the refused open must not rewrite the file.
    writeAll(index, readAll(index).replace("<integer>1</integer>", "<integer>2</integer>"));
    const QString fresh = temporary.filePath(QStringLiteral("Fresh.cairnssite"));
    // A copy one folder down names the same block library from there.
    ASSERT_TRUE(QDir().mkpath(temporary.filePath(QStringLiteral("copies"))));
    // The "save --as" case writes this copy. Opening it afterwards shows that the block library is
    // still found from one folder deeper.
    const QString copy = temporary.filePath(QStringLiteral("copies/Copy.cairnssite"));

    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *says;
    };
    // The cases run in order and some depend on earlier ones. "new fresh --from no-site" fails
    // with 2, so `fresh` does not exist yet for the final "new". "save --as copy" must run before
    // `fromCopy`. From the cases: 0 means success, 1 a usage error, 2 a missing, existing or
    // refused document, and 3 a damaged one.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: cairns site new"},
        {{}, 1, "give a sub-command: new, open or save"},
        {{"rename", documentPath}, 1, "unknown sub-command \"rename\""},
        {{"open"}, 1, "give a document"},
        {{"open", documentPath, "--frobnicate"}, 1, "unknown option \"--frobnicate\""},
        {{"open", documentPath, "--as", copy}, 1, "unknown option \"--as\""},
        {{"new", fresh, "--from", "site", "--page", "Home"}, 1, "cannot be combined"},
        {{"save", documentPath, "--as"}, 1, "--as needs a value"},
        {{"open", documentPath, "--log", "nine"}, 1, "no page with the id \"nine\""},
        {{"open", documentPath}, 0, "page 2 \"About\""},
        {{"open", documentPath, "--tree", "--log", "1"}, 0, "--- open ---"},
        {{"open", temporary.filePath(QStringLiteral("Nothing.cairnssite"))}, 2, "no document at"},
        {{"open", newer}, 2, "format version 2"},
        {{"new", documentPath}, 2, "exists already"},
        {{"new", fresh, "--from", temporary.filePath(QStringLiteral("no-site"))}, 2, "cannot read the site folder"},
        {{"open", damaged}, 3, "damaged: yes"},
        {{"save", documentPath, "--as", copy}, 0, "saved"},
        {{"new", fresh, "--page", "Home", "--page", "Our stones"}, 0, "with 2 page(s)"},
    };
    for (const Case &test : cases) {
        const CommandResult run = cairns(QStringList(QStringLiteral("site")) + test.arguments);
        // The expected text may appear on either stream, so both are searched together.
        const QString shown = run.out + run.err;
        EXPECT_EQ(run.exitCode, test.exitCode) << test.arguments.join(' ').toStdString() << "\n" << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(test.says)))
            << test.arguments.join(' ').toStdString() << "\n" << shown.toStdString();
    }
    // A refused document is left as it was.
    EXPECT_EQ(readAll(index).count("<integer>2</integer>"), 1);
    const CommandResult fromCopy = cairns({QStringLiteral("site"), QStringLiteral("open"), copy, QStringLiteral("--tree")});
    EXPECT_EQ(fromCopy.exitCode, 0) << fromCopy.err.toStdString();
    EXPECT_TRUE(fromCopy.err.isEmpty()) << fromCopy.err.toStdString();
    EXPECT_TRUE(fromCopy.out.contains(QLatin1String("org.example.cairns.headline"))) << fromCopy.out.toStdString();
    const CommandResult pages = cairns({QStringLiteral("site"), QStringLiteral("open"), fresh});
    // The page title "Our stones" gave the location "our-stones".
    EXPECT_TRUE(pages.out.contains(QLatin1String("location: \"our-stones\""))) << pages.out.toStdString();
}

TEST_F(SiteDocument, PublishesASavedDocumentPageByPage)
{
    ASSERT_TRUE(saveTwoPages(documentPath));
    const QString out = temporary.filePath(QStringLiteral("out"));
    const CommandResult run = cairns({QStringLiteral("publish"), QStringLiteral("--site"), documentPath,
                                      QStringLiteral("--out"), out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(readAll(out + QStringLiteral("/index.html")).contains("Welcome")) << run.out.toStdString();
    EXPECT_TRUE(readAll(out + QStringLiteral("/2/index.html")).contains("About us")) << run.out.toStdString();

    const CommandResult refused = cairns({QStringLiteral("publish"), QStringLiteral("--site"),
                                          temporary.filePath(QStringLiteral("Gone.cairnssite")), QStringLiteral("--out"),
                                          out});
    // A document that does not exist is refused with exit code 2, the same as in `site open`.
    EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
}

} // namespace
