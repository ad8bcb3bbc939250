/*
 * Tests QJSandwich's text log: how it trims its front once it grows past the threshold, the fixed
 * forms of its entry lines and value descriptions, the date stamp, folder listings, the private
 * cache folders, and how a saved log is loaded ahead of the new session. Trimming is measured in
 * UTF-16 units, and each trim is checked never to leave a lone low surrogate at the front.
 */
#include "QJSandwichTestSupport.h"

#include "foundation/QJLog.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// One trimming case: the log set before the append, and what the log must start with and measure
// afterwards.
struct TrimCase
{
    const char *name;
    QString log;
    // What the log starts with after one more append.
    QString expectedHead;
    qsizetype expectedSize;
};

// A string of size copies of c, used to reach exact unit counts.
QString filler(qsizetype size, QChar c = QLatin1Char('a'))
{
    return QString(size, c);
}

} // namespace

TEST(QJSandwichLog, trimsTheFrontBeforeAppendingOnceTheLogPassesTheThreshold)
{
    // One character outside the Basic Multilingual Plane, which is two UTF-16 units.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // The character at the cut is the high half of a pair: the pair goes whole.
    const QString splitAtCut = filler(65535) + pair + filler(131073 - 65537, QLatin1Char('b'));
    // At exactly 131072 units nothing is trimmed. At 131073, the first 65536 units go, leaving
    // 65537 'b' plus the appended "z".
    const TrimCase cases[] = {
        {"at the threshold", filler(131072), filler(1), 131072 + 1},
        {"one past", filler(65536) + filler(65537, QLatin1Char('b')), QStringLiteral("b"), 65537 + 1},
        {"pair at the cut", splitAtCut, QStringLiteral("b"), splitAtCut.size() - 65537 + 1},
    };
    for (const TrimCase &c : cases) {
        QJSandwich store;
        store.setLog(c.log);
        store.appendToLog(QStringLiteral("z"));
        EXPECT_TRUE(store.log().startsWith(c.expectedHead)) << c.name;
        EXPECT_EQ(store.log().size(), c.expectedSize) << c.name;
        EXPECT_TRUE(store.log().endsWith(QLatin1Char('z'))) << c.name;
        // Whatever the case, the trimmed log never starts with half a pair.
        EXPECT_FALSE(store.log().front().isLowSurrogate()) << c.name;
    }

    // A log far past the threshold shrinks by one cut per append.
    QJSandwich store;
    // 300000 units is far past the threshold, yet one append removes only one cut of 65536.
    // log(text) also adds a newline, hence +2: 300000 - 65536 + 2 = 234466.
    store.setLog(filler(300000));
    store.log(QStringLiteral("x"));
    EXPECT_EQ(store.log().size(), 300000 - 65536 + 2);
}

TEST(QJSandwichLog, linesBannersAndNoneHaveTheirFixedForms)
{
    // Calls with null arguments each write a banner listing their arguments, with "(null)" for
    // each null, followed by a failure line. Every entry ends in a newline.
    QJSandwich store;
    store.log(QStringLiteral("line"));
    store.setFile(QUrl(), QString());
    store.urlForFilename(QString());
    EXPECT_EQ(store.log(), QStringLiteral("line\n"
                                          "QJSandwich::setFile: \n    url: (null)\n    key: (null)\n"
                                          "QJSandwich::setFile: setFile: forKey: nil url\n"
                                          "QJSandwich::urlForFilename: \n    filename: (null)\n"
                                          "QJSandwich::urlForFilename: urlForFilename: nil filename\n"));

    EXPECT_EQ(QJSandwich::describe(QVariant()), QStringLiteral("(null)"));
    // A list prints in parentheses, one item per line indented four spaces. A newline inside an
    // item is indented the same way.
    EXPECT_EQ(QJSandwich::describe(QVariant(QVariantList{1, QStringLiteral("a\nb")})),
              QStringLiteral("(\n    1,\n    a\n    b\n)"));
    // A file map prints in braces, with the key quoted and its inner quotes escaped, then the
    // percent-encoded URL and a semicolon.
    EXPECT_EQ(QJSandwich::describe(QJSandwich::FileMap{{QStringLiteral("a \"b\""), QUrl::fromLocalFile("/x y")}}),
              QStringLiteral("{\n    \"a \\\"b\\\"\" = file:///x%20y;\n}"));
    // No table ships: a key is its own text.
    EXPECT_EQ(QJSandwich::localizedString(QStringLiteral("checkIntegrity: images missing")),
              QStringLiteral("checkIntegrity: images missing"));
}

TEST(QJSandwichLog, stampDateUsesThePosixEnglishForm)
{
    // The expected shape is an abbreviated English weekday and month, a two-digit day, a
    // four-digit year, a 24-hour time and a numeric zone offset.
    const QRegularExpression form(QStringLiteral(R"(^[A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} [+-]\d{4}$)"));
    EXPECT_TRUE(form.match(QJSandwich::stampDate()).hasMatch()) << QJSandwich::stampDate().toStdString();
}

TEST(QJSandwichLog, listingsNameEntriesOrSayWhyNot)
{
    QJScratchFolder folder;
    // Created out of order to show the listing is sorted by name.
    folder.file(QStringLiteral("b"));
    folder.file(QStringLiteral("a"));
    EXPECT_EQ(QJSandwich::listingOfDir(QUrl::fromLocalFile(folder.path())), QStringLiteral("(\n    a,\n    b\n)"));
    EXPECT_EQ(QJSandwich::listingOfDir(QUrl()), QStringLiteral("not a valid url to list"));
    EXPECT_TRUE(QJSandwich::listingOfDir(QUrl::fromLocalFile(folder.path() + QStringLiteral("/none")))
                    .startsWith(QStringLiteral("directory listing error: ")));
    // A default-constructed store has no folder URL, so its listing is the header plus the
    // invalid-URL line.
    EXPECT_EQ(QJSandwich().listing(), QStringLiteral("sandwich files directory contents:\nnot a valid url to list"));
}

TEST(QJSandwichLog, privateFoldersArePrivateAndInsideTheStoreCacheFolder)
{
    // The cache path comes from the XDG_CACHE_HOME variable plus a fixed folder name.
    EXPECT_EQ(QJSandwich::cachePath(), qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/org.cairns.CairnsKit"));
    // Each call makes a new folder directly inside the cache path, readable only by its owner
    // (mode 0700).
    const QUrl first = QJSandwich::createTempDir();
    const QUrl second = QJSandwich::createTempDir();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first.toLocalFile()).absolutePath(), QJSandwich::cachePath());
    struct stat status{};
    ASSERT_EQ(::stat(QFile::encodeName(first.toLocalFile()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The test removes both folders itself, since no store owns them.
    QDir(first.toLocalFile()).removeRecursively();
    QDir(second.toLocalFile()).removeRecursively();
}

TEST(QJSandwichLog, savedLogGoesInFrontAndAHugeOneKeepsOnlyItsTail)
{
    QJScratchFolder folder;
    // A container with a saved log.txt: opening it puts that text ahead of the open banner.
    auto container = RMSandwich::sandwichWithType(QStringLiteral("page"));
    container->setFile(folder.file(QStringLiteral("log.txt"), QByteArrayLiteral("earlier session\n")), QStringLiteral("log.txt"));
    auto store = QJSandwich::sandwichWithRMSandwich(container, QStringLiteral("1.0"), 100);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->log().startsWith(QStringLiteral("earlier session\nQJSandwich::initWithRMSandwich: ---")));
    store->cleanup();

    // Two-byte and four-byte characters so that the tail starts mid-character
    // and the kept units start mid-pair unless the reader steps past them.
    QByteArray huge = QString(200000, QChar(0x00E9)).toUtf8();
    for (int i = 0; i < 100000; ++i)
        huge += QString::fromUtf16(u"\U0001F600").toUtf8();
    huge += "END";
    container->setFile(folder.file(QStringLiteral("log.txt"), huge), QStringLiteral("log.txt"));
    store = QJSandwich::sandwichWithRMSandwich(container, QStringLiteral("1.0"), 100);
    ASSERT_TRUE(store);
    // The saved tail goes in front whole; the next line then trims it as any
    // long log is trimmed.
    const QString log = store->log();
    // The saved tail is joined to the banner with no newline added, since it already ends in
    // "END".
    EXPECT_TRUE(log.contains(QStringLiteral("ENDQJSandwich::initWithRMSandwich: ---")));
    // The kept part is 131071 characters, one below the 131072 trim threshold; the note gives the
    // saved log's full byte size.
    EXPECT_TRUE(log.contains(QStringLiteral("\nQJSandwich::loadLog: kept the last 131071 characters of a saved log of %1 bytes\n")
                                 .arg(huge.size())));
    // Lines written after loading push the log past the threshold, so it is trimmed like any other
    // long log and ends below it.
    EXPECT_LT(log.size(), QJSandwich::logTrimThreshold);
    EXPECT_FALSE(log.front().isLowSurrogate());
    store->cleanup();
}
