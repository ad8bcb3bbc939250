/*
 * Tests how QJSandwich handles files: naming added images, copying into its working folder,
 * refusing unsafe names and sources, finding files in earlier containers, forgetting names,
 * pruning, and the forwarding image store. Each test gets a fresh store from the fixture, plus a
 * scratch folder of source files to copy from. Most outcomes are read back from the store's own
 * log with logLinesWith and logHasInOrder. Several tests clear the log first, so that an expected
 * count of one shows the line came from the step under test.
 */
#include "QJSandwichTestSupport.h"

#include "page/QJSandwichImageStore.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture giving each test a freshly made store; SetUp stops the test if QJSandwich::make answers
// null, since every test dereferences store.
class QJSandwichFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        store = QJSandwich::make();
        ASSERT_TRUE(store);
    }
    // TearDown runs even after failed expectations, so each test's working folder is cleaned up
    // whatever happens.
    void TearDown() override { store->cleanup(); }

    // Path of a name inside the store's working folder, used to check where copies landed and what
    // they hold.
    QString working(const QString &name) const { return store->url().toLocalFile() + QLatin1Char('/') + name; }

    std::shared_ptr<QJSandwich> store;
    // Scratch folder holding the source files handed to the store; it lies outside the store's
    // folders, which lets tests check that nothing escapes them.
    QJScratchFolder sources;
};

} // namespace

TEST_F(QJSandwichFiles, imageNamesAreAUuidWithTheSourceExtensionWhenItHasTwoCharacters)
{
    // With "UID" as the unique part: "photo.jpeg" keeps ".jpeg" and "b.tar.gz" keeps only ".gz".
    // The one-character ".x", a name with no dot, and the dot-leading ".hidden" all give no
    // extension.
    const struct
    {
        const char *source;
        const char *expected;
    } cases[] = {
        {"/a/photo.jpeg", "UID.jpeg"}, {"/a/file.x", "UID"}, {"/a/file", "UID"}, {"/a/.hidden", "UID"}, {"/a/b.tar.gz", "UID.gz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QJSandwich::fileNameWithURL(QUrl::fromLocalFile(QString::fromUtf8(c.source)), QStringLiteral("UID")),
                  QString::fromUtf8(c.expected))
            << c.source;

    // A real add has a generated unique part instead of "UID", copies the source into the working
    // folder, and records the name in files().
    const QString name = store->addImage(sources.url(QStringLiteral("photo.jpeg"), "jpeg bytes"));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".jpeg")));
    // 36 characters for the unique part plus 5 for ".jpeg".
    EXPECT_EQ(name.size(), 36 + 5);
    EXPECT_EQ(readAll(working(name)), QByteArray("jpeg bytes"));
    EXPECT_EQ(store->files().value(name), QUrl::fromLocalFile(working(name)));
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::addImage: return: ") + name).size(), 1);
}

TEST_F(QJSandwichFiles, addImageAnswersTheNameEvenWhenTheCopyFails)
{
    // The source does not exist, so no copy can happen, yet a name with the source's extension
    // still comes back. It is not recorded in files(), and lookups for it answer empty.
    const QString name = store->addImage(QUrl::fromLocalFile(sources.path() + QStringLiteral("/gone.png")));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
    EXPECT_FALSE(store->files().contains(name));
    EXPECT_TRUE(store->urlForFilename(name).isEmpty());

    // A custom image comes back as a relative URL whose path is the key it was stored under.
    const QUrl custom = store->addCustomImage(sources.url(QStringLiteral("c.gif")));
    EXPECT_TRUE(custom.isRelative());
    EXPECT_TRUE(store->files().contains(custom.path()));
    // An empty URL is refused with an empty answer and one "nil url" log line.
    EXPECT_TRUE(store->addCustomImage(QUrl()).isEmpty());
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::addCustomImage: addCustomImage: nil url")).size(), 1);
}

TEST_F(QJSandwichFiles, storingUnderATakenNameReplacesTheFileAndCopyingOntoItselfCopiesNothing)
{
    // Storing under a name already in use removes the old file before copying, as the logged order
    // shows, so the content of the second source wins.
    store->setFile(sources.url(QStringLiteral("one"), "first"), QStringLiteral("image.png"));
    store->setFile(sources.url(QStringLiteral("two"), "second"), QStringLiteral("image.png"));
    EXPECT_EQ(readAll(working(QStringLiteral("image.png"))), QByteArray("second"));
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("QJSandwich::copy: about to remove item"),
                                       QStringLiteral("QJSandwich::copy: finished remove item"),
                                       QStringLiteral("QJSandwich::copy: about to copy item")}));

    const QUrl stored = store->files().value(QStringLiteral("image.png"));
    // Clearing the log here keeps the later counts to lines written by the self-copy and the
    // folder case.
    store->setLog(QString());
    // Copying a stored file into the working folder under its own name is detected as the same
    // URL. The answer is that URL, the content is untouched, and the copy is logged once.
    EXPECT_EQ(store->copy(stored, store->url()), stored);
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("copy: to: withName: copy identical url")).size(), 1);
    EXPECT_EQ(readAll(stored.toLocalFile()), QByteArray("second"));

    // A folder in the way is never replaced.
    QDir(store->url().toLocalFile()).mkdir(QStringLiteral("taken"));
    // A directory already at the target name makes copy answer empty rather than replace it.
    EXPECT_TRUE(store->copy(sources.url(QStringLiteral("three")), store->url(), QStringLiteral("taken")).isEmpty());
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("becuase that path points to an extant directory.")).size(), 1);
}

TEST_F(QJSandwichFiles, copyTakesOnlyPlainNamesAndRegularFiles)
{
    // Sets up a folder outside the store and a "link" entry inside the working folder pointing at
    // it, for the escape case at the end.
    const QString outside = sources.path() + QStringLiteral("/outside");
    QDir().mkdir(outside);
    ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(working(QStringLiteral("link"))).constData());
    // A named pipe and a symlink to it stand in for sources that exist but are not regular files.
    const QString fifo = sources.path() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ::symlink(QFile::encodeName(fifo).constData(), QFile::encodeName(sources.path() + QStringLiteral("/to-fifo")).constData());
    const QUrl source = sources.url(QStringLiteral("source.png"));

    // Each refused copy, with the log line it must write. A name of "..", one with a slash, an
    // absolute one or an empty one all count as "nil destination", while a null name is "nil
    // destinationName". Missing files, folders, pipes, links to pipes and non-file URLs all count
    // as "no source".
    const struct
    {
        const char *what;
        QUrl source;
        QString name;
        const char *failure;
    } cases[] = {
        {"parent name", source, QStringLiteral(".."), "copy: to: withName: nil destination"},
        {"path name", source, QStringLiteral("../escape.png"), "copy: to: withName: nil destination"},
        {"absolute name", source, QStringLiteral("/tmp/escape.png"), "copy: to: withName: nil destination"},
        {"empty name", source, QStringLiteral(""), "copy: to: withName: nil destination"},
        {"null name", source, QString(), "copy: to: withName: nil destinationName"},
        {"null source", QUrl(), QStringLiteral("a.png"), "copy: to: withName: nil source"},
        {"missing source", QUrl::fromLocalFile(sources.path() + QStringLiteral("/none")), QStringLiteral("a.png"),
         "copy: to: withName: no source"},
        {"folder source", QUrl::fromLocalFile(outside), QStringLiteral("a.png"), "copy: to: withName: no source"},
        {"fifo source", QUrl::fromLocalFile(fifo), QStringLiteral("a.png"), "copy: to: withName: no source"},
        {"link to fifo", QUrl::fromLocalFile(sources.path() + QStringLiteral("/to-fifo")), QStringLiteral("a.png"),
         "copy: to: withName: no source"},
        {"remote source", QUrl(QStringLiteral("https://example.invalid/a.png")), QStringLiteral("a.png"),
         "copy: to: withName: no source"},
    };
    for (const auto &c : cases) {
        // Cleared per case so each count of one belongs to that case alone.
        store->setLog(QString());
        EXPECT_TRUE(store->copy(c.source, store->url(), c.name).isEmpty()) << c.what;
        EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::copy: ") + QString::fromUtf8(c.failure)).size(), 1)
            << c.what;
    }
    // A null destination folder is refused as well.
    EXPECT_TRUE(store->copy(source, QUrl(), QStringLiteral("a.png")).isEmpty());

    // A name that is a link out of the folder is refused; nothing lands outside.
    EXPECT_TRUE(store->copy(source, store->url(), QStringLiteral("link")).isEmpty());
    // Nothing was written through the link into the outside folder.
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(QJSandwichFiles, lookupsFallBackToTheLastSavedThenTheOpenedContainerWhereTheFilesLie)
{
    // Three containers: the opened original has a.png and b.png, the last saved has only a.png,
    // and the working store has a, b and c.
    auto original = RMSandwich::sandwichWithType(QStringLiteral("page"));
    original->setFile(sources.file(QStringLiteral("orig.png"), "original"), QStringLiteral("a.png"));
    original->setFile(sources.file(QStringLiteral("b-orig.png"), "original b"), QStringLiteral("b.png"));
    auto last = RMSandwich::sandwichWithType(QStringLiteral("page"));
    last->setFile(sources.file(QStringLiteral("saved.png"), "saved"), QStringLiteral("a.png"));
    store->setOriginalSandwich(original);
    store->setLastSandwich(last);
    store->setFile(sources.url(QStringLiteral("w.png"), "working"), QStringLiteral("a.png"));
    store->setFile(sources.url(QStringLiteral("wb.png"), "working b"), QStringLiteral("b.png"));
    store->setFile(sources.url(QStringLiteral("wc.png"), "working c"), QStringLiteral("c.png"));

    // While the working copy exists it is answered first, before any container is consulted.
    EXPECT_EQ(store->urlForFilename(QStringLiteral("a.png")), QUrl::fromLocalFile(working(QStringLiteral("a.png"))));
    // Deleting the working copies forces every later lookup onto the fallbacks.
    for (const char *name : {"a.png", "b.png", "c.png"})
        QFile::remove(working(QString::fromUtf8(name)));

    // a.png exists in both containers, and the last saved one wins over the original.
    EXPECT_EQ(store->urlForFilename(QStringLiteral("a.png")), QUrl::fromLocalFile(sources.path() + QStringLiteral("/saved.png")));
    // Only the file name "b.png" of this URL is used. The last saved container lacks it, so the
    // lookup moves on to the original, and the log order below shows that search.
    EXPECT_EQ(store->urlForUrl(QUrl(QStringLiteral("http://elsewhere/x/b.png"))),
              QUrl::fromLocalFile(sources.path() + QStringLiteral("/b-orig.png")));
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("Look in the last saved sandwich"),
                                       QStringLiteral("--- No fallback url because the sandwich did not contain a file named: b.png"),
                                       QStringLiteral("Look in the original sandwich"),
                                       QStringLiteral("*** Found a fallback image in the original sandwich!")}));
    // A fallback is answered where it lies, never copied back.
    EXPECT_FALSE(QFileInfo::exists(working(QStringLiteral("b.png"))));

    // Nowhere: the lookup answers none and the integrity check drops the name.
    EXPECT_TRUE(store->urlForFilename(QStringLiteral("c.png")).isEmpty());
    // c.png is in no container, so the lookup answers empty and logs the error once.
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::fallbackUrlForFilename: Error: No fallback url.")).size(), 1);
    // checkIntegrity still reports success here, but it drops c.png from files() because the name
    // resolves nowhere, and logs that name.
    EXPECT_TRUE(store->checkIntegrity());
    EXPECT_EQ(store->files().keys(), QStringList({QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::checkIntegrity: filename does not have a URL: c.png")).size(), 1);

    // Each reason a container has nothing to offer.
    store->setLog(QString());
    // d.png is registered in the last container under a path that was never created.
    last->setFile(sources.path() + QStringLiteral("/vanished.png"), QStringLiteral("d.png"));
    // The three calls cover, in order, a null container, a container made with an empty type
    // (logged as having no files dictionary), and a path that no longer exists; each answers
    // empty.
    EXPECT_TRUE(store->fallbackUrlForSandwich(nullptr, QStringLiteral("d.png")).isEmpty());
    EXPECT_TRUE(store->fallbackUrlForSandwich(RMSandwich::sandwichWithType(QString()), QStringLiteral("d.png")).isEmpty());
    EXPECT_TRUE(store->fallbackUrlForSandwich(last, QStringLiteral("d.png")).isEmpty());
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("--- No fallback url because the sandwich is nil"),
                                       QStringLiteral("--- No fallback url because the sandwich has a nil files dictionary"),
                                       QStringLiteral("--- No fallback url because the found path does not exist: ")}));
}

TEST_F(QJSandwichFiles, removingANameForgetsItButKeepsTheFile)
{
    // Removing a key drops only the mapping; the copy stays in the working folder. Null and empty
    // keys are rejected, each with its own log line.
    store->setFile(sources.url(QStringLiteral("a.png")), QStringLiteral("a.png"));
    store->removeFileForKey(QStringLiteral("a.png"));
    store->removeFileForKey(QString());
    store->removeFileForKey(QStringLiteral(""));
    EXPECT_TRUE(store->files().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(working(QStringLiteral("a.png"))));
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("removeFileForKey: nil key"), QStringLiteral("removeFileForKey: empty key")}));
}

TEST_F(QJSandwichFiles, pruningDropsOnlyNamesThePageNoLongerUses)
{
    // Run before any top node is set, pruning only logs that there is nothing to prune.
    store->pruneUnusedImages();
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::pruneUnusedImages: we don't need to prune cairns 1 files")).size(), 1);

    // The fake top node lets the test set which image names the page reports (imageNames) and how
    // many broken references it has (brokenImages).
    auto top = QJNode::make<QJFakeTopNode>();
    store->setTopNode(top);
    for (const char *name : {"used.png", "unused.png", "log.txt"})
        store->setFile(sources.url(QString::fromUtf8(name)), QString::fromUtf8(name));
    const QStringList all = store->files().keys();

    // No images on the page, or a page that cannot list them: nothing goes.
    top->imageNames = QStringList();
    // An empty list and a null list both leave every name. The two runs log "prune: nil images"
    // once between them.
    store->pruneUnusedImages();
    top->imageNames = std::nullopt;
    store->pruneUnusedImages();
    EXPECT_EQ(store->files().keys(), all);
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::pruneUnusedImages: prune: nil images")).size(), 1);

    // Broken references found first stop the pruning.
    top->imageNames = QStringList{QStringLiteral("used.png")};
    // With broken references, the integrity check that pruning runs first fails with the plural
    // message, and pruning stops at "pre check" with nothing removed.
    top->brokenImages = 2;
    store->pruneUnusedImages();
    EXPECT_EQ(store->files().keys(), all);
    EXPECT_TRUE(logHasInOrder(*store, {QStringLiteral("QJSandwich::checkIntegrity: checkIntegrity: images missing"),
                                       QStringLiteral("QJSandwich::pruneUnusedImages: prune: pre check")}));

    // This run removes unused.png, which the page no longer lists. log.txt stays in the map
    // although the page does not list it, and the unused file stays on disk.
    store->pruneUnusedImages();
    EXPECT_EQ(store->files().keys(), QStringList({QStringLiteral("log.txt"), QStringLiteral("used.png")}));
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::pruneUnusedImages: Image was pruned: 'unused.png'")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(working(QStringLiteral("unused.png"))));

    // With one broken reference, checkIntegrity itself fails and logs the singular message.
    top->brokenImages = 1;
    EXPECT_FALSE(store->checkIntegrity());
    EXPECT_EQ(logLinesWith(*store, QStringLiteral("QJSandwich::checkIntegrity: checkIntegrity: image missing")).size(), 1);
}

TEST_F(QJSandwichFiles, theImageStoreObjectForwardsToItsStore)
{
    // The image store wraps an existing store; each result is checked against that store's own
    // files().
    auto images = std::make_shared<QJSandwichImageStore>(store);
    EXPECT_EQ(images->qjSandwich(), store);
    const QString name = images->addImage(sources.url(QStringLiteral("p.png")));
    images->addImage(sources.url(QStringLiteral("q.png")), QStringLiteral("q.png"));
    EXPECT_EQ(images->urlForFilename(name), store->files().value(name));
    // Only the last segment "q.png" of this relative URL is looked up.
    EXPECT_EQ(images->urlForUrl(QUrl(QStringLiteral("x/q.png"))), store->files().value(QStringLiteral("q.png")));
    EXPECT_EQ(images->addCustomImage(sources.url(QStringLiteral("r.png"))).isRelative(), true);
    // Three entries: the generated name for p.png, q.png under its given name, and the custom
    // r.png.
    EXPECT_EQ(store->files().size(), 3);

    // An image store holding no store answers a null name and an empty URL instead of failing.
    QJSandwichImageStore detached(nullptr);
    EXPECT_TRUE(detached.addImage(sources.url(QStringLiteral("p.png"))).isNull());
    EXPECT_TRUE(detached.urlForFilename(name).isEmpty());
}
