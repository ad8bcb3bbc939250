// Pictures named by page files: each by its path in the site folder, stored
// for the run (or in a site document) and published where the markup points,
// in the format its name says and at the size the markup gives; paths that
// leave the site folder, and files that are no pictures, are refused in the
// author's terms.

#include "app/QJCairnsCommand.h"
#include "app/QJPublishFixture.h"
#include "app/QJSampleSite.h"
#include "support/QJPictureFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace Qt::StringLiterals;
using QJPublishFixture::readText;
using QJPublishFixture::writeText;

// The format a file's first bytes say, as the extension that names it.
QString formatBySignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"unreadable"_s;
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return u"png"_s;
    if (head.startsWith("\xff\xd8\xff"))
        return u"jpg"_s;
    if (head.startsWith("GIF8"))
        return u"gif"_s;
    return u"unknown"_s;
}

QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString extensionOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpeg") ? u"jpg"_s : suffix;
}

struct Picture {
    QString src;
    QString path; // the file it resolves to
    QString alt;
};

// Every picture a published page shows: its <img> elements and the url() of
// its style sheets. Each file must exist in the format its name says, and an
// <img> must give the file's own pixel size.
QList<Picture> checkedPictures(const QString &page)
{
    QList<Picture> pictures;
    static const QRegularExpression img(uR"(<img\s[^>]*>)"_s);
    static const QRegularExpression attribute(uR"re((\w+)\s*=\s*(?:'([^']*)'|"([^"]*)"))re"_s);
    const QDir folder = QFileInfo(page).dir();
    for (auto tags = img.globalMatch(readText(page)); tags.hasNext();) {
        QHash<QString, QString> attributes;
        for (auto it = attribute.globalMatch(tags.next().captured()); it.hasNext();) {
            const auto match = it.next();
            attributes.insert(match.captured(1), match.captured(2) + match.captured(3));
        }
        const QString src = attributes.value(u"src"_s);
        const QString path = folder.filePath(src);
        SCOPED_TRACE(src.toStdString());
        EXPECT_EQ(formatBySignature(path), extensionOf(path));
        if (attributes.contains(u"width"_s)) {
            EXPECT_EQ(QImageReader(path).size(),
                      QSize(attributes.value(u"width"_s).toInt(), attributes.value(u"height"_s).toInt()));
        }
        pictures << Picture{src, path, attributes.value(u"alt"_s)};
    }
    const QStringList sheets = QJSampleSite::pageAndStyleSheets(page).mid(1);
    for (const QString &sheet : sheets) {
        for (const QString &reference : QJSampleSite::references(readText(sheet))) {
            const QString path = QFileInfo(sheet).dir().filePath(reference);
            SCOPED_TRACE(reference.toStdString());
            EXPECT_EQ(formatBySignature(path), extensionOf(path));
            pictures << Picture{reference, path, QString()};
        }
    }
    return pictures;
}

QString picturesPage(const QTemporaryDir &out)
{
    return out.filePath(u"pictures/index.html"_s);
}

// The sample site's picture page as published from the site folder and from a
// site document made from it.
void expectSamplePicturePage(const QString &page)
{
    const QList<Picture> pictures = checkedPictures(page);
    ASSERT_EQ(pictures.size(), 6);
    const QString samples = QJSampleSite::siteFolder() + u"/pictures/"_s;
    // Untouched: the stored file itself.
    EXPECT_EQ(bytes(pictures.at(0).path), bytes(samples + u"stones.png"_s));
    EXPECT_EQ(formatBySignature(pictures.at(0).path), u"png"_s);
    // Rotated, framed and shadowed, as the PNG it is asked for.
    EXPECT_EQ(formatBySignature(pictures.at(1).path), u"png"_s);
    EXPECT_GT(QImageReader(pictures.at(1).path).size().width(), 300) << "the rotation widens the 300 px box";
    // A kept GIF is drawn as PNG.
    EXPECT_EQ(formatBySignature(pictures.at(2).path), u"png"_s);
    // Named, as JPEG, inside its link, its alt text escaped.
    EXPECT_EQ(pictures.at(3).src, u"files/river-view.jpg"_s);
    EXPECT_EQ(pictures.at(3).alt, u"The river&#39;s cairn"_s);
    EXPECT_TRUE(readText(page).contains(u"<a href=\"https://example.org/river\">\n<img class='imageStyle' "
                                        "src='files/river-view.jpg'"_s)
                || readText(page).contains(u"<a href=\"https://example.org/river\"><img class='imageStyle' "
                                           "src='files/river-view.jpg'"_s))
        << readText(page).toStdString();
    // The Gallery's cover thumbnail, and its background in the page's style sheet.
    EXPECT_TRUE(pictures.at(4).src.startsWith(u"files/cover-small"_s)) << pictures.at(4).src.toStdString();
    EXPECT_EQ(formatBySignature(pictures.at(4).path), u"jpg"_s);
    EXPECT_TRUE(pictures.at(5).src.contains(u"backgroundImage"_s)) << pictures.at(5).src.toStdString();
}

TEST(QJSitePictures, SamplePicturePagePublishesEveryPictureWhereItsMarkupPoints)
{
    const auto out = QJSampleSite::publish();
    expectSamplePicturePage(picturesPage(*out));
}

TEST(QJSitePictures, ASiteDocumentStoresThePicturesAndPublishesThem)
{
    QTemporaryDir folder;
    const QString document = folder.filePath(u"Sample.cairnssite"_s);
    const CommandResult made = cairns({u"site"_s, u"new"_s, document, u"--from"_s, QJSampleSite::siteFolder()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CommandResult opened = cairns({u"site"_s, u"open"_s, document});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.out.contains(u"page 4 \"Pictures\" in pages/4\n  location: \"pictures\"\n  nodes: "_s))
        << opened.out.toStdString();
    EXPECT_TRUE(opened.out.contains(u"images: 6 found, 0 missing"_s)) << opened.out.toStdString();

    QTemporaryDir out;
    const CommandResult published =
        cairns({u"publish"_s, u"--site"_s, document, u"--out"_s, out.path()});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    expectSamplePicturePage(picturesPage(out));
}

// A site folder with a picture inside, pictures outside and a text file.
class RefusedPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString library = QJSampleSite::examplesFolder(u"blocks"_s);
        ASSERT_TRUE(QDir().mkpath(site + u"/pictures"_s));
        ASSERT_TRUE(QFile::copy(QJSampleSite::siteFolder() + u"/pictures/stones.png"_s, site + u"/pictures/stones.png"_s));
        ASSERT_TRUE(QFile::copy(QJSampleSite::siteFolder() + u"/pictures/river.png"_s, folder.filePath(u"secret.png"_s)));
        ASSERT_TRUE(writeText(site + u"/notes.png"_s, u"no picture"_s));
        const auto image = [](const QString &path) {
            return u"<dict><key>type</key><string>%image%</string><key>default###imageURL</key><string>%1</string>"
                   "</dict>"_s.arg(path);
        };
        ASSERT_TRUE(writeText(
            site + u"/home.plist"_s,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>cairns</key><array>%1%2%3"
            "<dict><key>type</key><string>org.example.cairns.gallery</string><key>cover</key><string>notes.png</string>"
            "</dict></array></dict></plist>"_s.arg(image(u"pictures/stones.png"_s), image(u"../secret.png"_s),
                                                   image(folder.filePath(u"secret.png"_s)))));
        ASSERT_TRUE(writeText(
            site + u"/site.plist"_s,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>title</key><string>Mine"
            "</string><key>libraries</key><array><string>%1</string></array><key>pages</key><array><dict><key>id"
            "</key><string>1</string><key>title</key><string>Home</string><key>location</key><string></string>"
            "<key>template</key><string>home.plist</string></dict></array></dict></plist>"_s.arg(library)));
    }

    QTemporaryDir folder;
    QString site = folder.filePath(u"site"_s);
};

TEST_F(RefusedPictures, EachIsNamedWithItsPageElementAndPathAndTheRestIsPublished)
{
    // Stores of its own, to see that the run's stores are removed after it.
    QTemporaryDir caches;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, caches.path());
    QTemporaryDir out;
    const CommandResult run =
        cairns({u"publish"_s, u"--site"_s, site, u"--out"_s, out.path()}, environment);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QString pageFile = QDir::toNativeSeparators(site + u"/home.plist"_s);
    const QStringList expected = {
        u"cairns publish: page \"Home\" (id 1), an image element: the picture \"../secret.png\" given for "
        "\"default###imageURL\" in %1 is refused: it leads out of the site folder; it is not published (name a "
        "picture by its path inside the site folder)"_s.arg(pageFile),
        u"cairns publish: page \"Home\" (id 1), an image element: the picture \"%2\" given for "
        "\"default###imageURL\" in %1 is refused: it is no path relative to the site folder; it is not published "
        "(name a picture by its path inside the site folder)"_s.arg(pageFile, folder.filePath(u"secret.png"_s)),
        u"cairns publish: page \"Home\" (id 1), block \"Gallery\" (org.example.cairns.gallery): the picture "
        "\"notes.png\" given for \"cover\" in %1 is refused: it is no picture the framework can read; it is not "
        "published (name a picture by its path inside the site folder)"_s.arg(pageFile),
    };
    EXPECT_EQ(run.err.split(u'\n', Qt::SkipEmptyParts), expected);

    const QList<Picture> pictures = checkedPictures(out.filePath(u"index.html"_s));
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(bytes(pictures.at(0).path), bytes(site + u"/pictures/stones.png"_s));
    EXPECT_EQ(QDir(caches.filePath(u"org.cairns.CairnsKit"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());

    // A page file published on its own names its pictures in its own folder.
    QTemporaryDir single;
    const CommandResult page = cairns({u"publish"_s, site + u"/home.plist"_s, u"--library"_s,
                                       QJSampleSite::examplesFolder(u"blocks"_s), u"--out"_s, single.path()});
    EXPECT_EQ(page.exitCode, 3) << page.err.toStdString();
    EXPECT_EQ(checkedPictures(single.filePath(u"index.html"_s)).size(), 1);
}

// Pictures that open but cannot be decoded, made by hand: a header claiming
// more pixels than are decoded, one too large to decode whole, a JPEG cut
// short, and a GIF claiming the largest size it can. (Qt's reader warns of the
// second one; the warning shows with --verbose only.)
class UndecodablePictures : public ::testing::Test
{
protected:
    // A GIF whose screen and one frame claim 65535 x 65535 pixels.
    static QByteArray hugeGif()
    {
        return QByteArray("GIF89a\xff\xff\xff\xff\x80\x00\x00"
                          "\x00\x00\x00\xff\xff\xff"
                          ",\x00\x00\x00\x00\xff\xff\xff\xff\x00"
                          "\x02\x02\x44\x01\x00;",
                          35);
    }

    void SetUp() override
    {
        using namespace QJPictureFixtures;
        // Interlaced, so that Qt's reader decodes it whole or not at all, never
        // row by row into a smaller copy.
        QByteArray large = pngClaiming(20000, 20000);
        large[28] = 1;
        qToBigEndian(crc32Of(large.mid(12, 17)), large.data() + 29);
        const QList<std::pair<QString, QByteArray>> files = {
            {u"claims.png"_s, pngClaiming(60000, 60000)},
            {u"large.png"_s, large},
            {u"short.jpg"_s, encoded(quadrants(64, 64), "jpeg").left(64)},
            {u"huge.gif"_s, hugeGif()}};
        ASSERT_TRUE(QDir().mkpath(site + u"/pictures"_s));
        QString items;
        for (const auto &[name, content] : files) {
            QFile file(site + u"/pictures/"_s + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), content.size());
            items += u"<dict><key>type</key><string>%image%</string><key>default###imageURL</key>"
                     "<string>pictures/%1</string></dict>"_s.arg(name);
        }
        ASSERT_TRUE(writeText(site + u"/home.plist"_s,
                              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>cairns"
                              "</key><array>%1</array></dict></plist>"_s.arg(items)));
        ASSERT_TRUE(writeText(
            site + u"/site.plist"_s,
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>title</key><string>Mine"
            "</string><key>pages</key><array><dict><key>id</key><string>1</string><key>title</key><string>Home"
            "</string><key>location</key><string></string><key>template</key><string>home.plist</string></dict>"
            "</array></dict></plist>"_s));
    }

    // The lines a command prints for the four pictures, after its own prefix.
    QStringList expected(const QString &prefix) const
    {
        const QString pageFile = QDir::toNativeSeparators(site + u"/home.plist"_s);
        const auto line = [&](const QString &name, const QString &reason) {
            return u"%1: page \"Home\" (id 1), an image element: the picture \"pictures/%2\" given for "
                   "\"default###imageURL\" in %3 is refused: %4; it is not published (name a picture by its path "
                   "inside the site folder)"_s.arg(prefix, name, pageFile, reason);
        };
        return {line(u"claims.png"_s, u"it claims 60000 x 60000 pixels, more than the framework decodes"_s),
                line(u"large.png"_s, u"at 20000 x 20000 pixels it is too large to decode"_s),
                line(u"short.jpg"_s, u"its picture data cannot be decoded (it is damaged or cut short)"_s),
                line(u"huge.gif"_s, u"it claims 65535 x 65535 pixels, more than the framework decodes"_s)};
    }

    QTemporaryDir folder;
    QString site = folder.filePath(u"site"_s);
};

// Each is named as the page file names it, in the same words and with the same
// exit code whether the site is published or made into a document; Qt's own
// reader lines show only with --verbose.
TEST_F(UndecodablePictures, AreRefusedInThePageFilesTermsByEveryCommand)
{
    QTemporaryDir out;
    const CommandResult published = cairns({u"publish"_s, u"--site"_s, site, u"--out"_s, out.path()});
    EXPECT_EQ(published.exitCode, 3) << published.err.toStdString();
    EXPECT_EQ(published.err.split(u'\n', Qt::SkipEmptyParts), expected(u"cairns publish"_s)) << published.err.toStdString();
    EXPECT_TRUE(checkedPictures(out.filePath(u"index.html"_s)).isEmpty());

    const QString document = folder.filePath(u"Mine.cairnssite"_s);
    const CommandResult made = cairns({u"site"_s, u"new"_s, document, u"--from"_s, site});
    EXPECT_EQ(made.exitCode, 3) << made.err.toStdString();
    EXPECT_EQ(made.err.split(u'\n', Qt::SkipEmptyParts), expected(u"cairns site"_s)) << made.err.toStdString();
    const CommandResult opened = cairns({u"site"_s, u"open"_s, document});
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.out.contains(u"images: 0 found, 0 missing"_s)) << opened.out.toStdString();

    QTemporaryDir verboseOut;
    const CommandResult verbose =
        cairns({u"publish"_s, u"--site"_s, site, u"--out"_s, verboseOut.path(), u"--verbose"_s});
    EXPECT_EQ(verbose.exitCode, 3);
    EXPECT_TRUE(verbose.err.contains(u"exceeds the current allocation limit"_s)) << verbose.err.toStdString();
}

// The picture stores of a run live in the cache folder while it runs. A run
// killed before it could remove them leaves them; the next run removes those,
// but never the stores of a run still going (here one held stopped).
class RunStores : public ::testing::Test
{
protected:
    void SetUp() override { environment.insert(u"XDG_CACHE_HOME"_s, caches.path()); }

    QStringList stores() const
    {
        return QDir(caches.filePath(u"org.cairns.CairnsKit"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Starts a publish of the sample site and answers once it holds a locked
    // store that was not there before; false when it ended first.
    bool startWithAStore(QProcess &process, const QStringList &before, const QTemporaryDir &out)
    {
        process.setProcessEnvironment(environment);
        process.start(u"" CAIRNS_BINARY_DIR "/bin/cairns"_s,
                      {u"publish"_s, u"--site"_s, QJSampleSite::siteFolder(), u"--out"_s, out.path()});
        if (!process.waitForStarted())
            return false;
        const QString folder = caches.filePath(u"org.cairns.CairnsKit/"_s);
        while (!process.waitForFinished(1)) {
            for (const QString &store : stores()) {
                if (!before.contains(store) && QFileInfo::exists(folder + store + u"/.cairns-run.lock"_s))
                    return true;
            }
        }
        return false;
    }

    QTemporaryDir caches;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(RunStores, AKilledRunsStoresAreRemovedByTheNextRunAndARunningOnesKept)
{
    QTemporaryDir killedOut, runningOut, nextOut;
    QProcess killed;
    ASSERT_TRUE(startWithAStore(killed, {}, killedOut));
    ::kill(pid_t(killed.processId()), SIGKILL);
    killed.waitForFinished();
    const QStringList left = stores();
    ASSERT_FALSE(left.isEmpty());

    QProcess running;
    ASSERT_TRUE(startWithAStore(running, left, runningOut));
    ::kill(pid_t(running.processId()), SIGSTOP);
    QStringList kept = stores();
    for (const QString &store : left)
        kept.removeOne(store);

    const CommandResult next = cairns(
        {u"publish"_s, u"--site"_s, QJSampleSite::siteFolder(), u"--out"_s, nextOut.path()}, environment);
    ::kill(pid_t(running.processId()), SIGCONT);
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(stores(), kept) << "the killed run's stores are gone, the running one's kept";

    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAllStandardError().toStdString();
    EXPECT_EQ(stores(), QStringList()) << "a run that ends removes its own stores";
}

} // namespace
