/*
 * Runs each row of a table of damaged or hostile site documents through a full open, on a fresh
 * copy of a saved two-page document that sits beside an outside document and a secret file, both
 * carrying a marker text. Each row's damage function edits the copy through small helpers: index
 * edits, links, FIFOs, nested sub-containers and a sparse log. The test then snapshots the folder,
 * opens the document under an alarm, and checks the answer against the row. Afterwards no cache
 * file may newly hold the marker and the snapshot must be unchanged. A document that opened is
 * saved to a sibling folder, checked and reopened.
 */
#include "QJSiteFixture.h"
#include "QJTreeSnapshot.h"

#include "document/QJDocumentIndex.h"
#include "document/QJSiteDocument.h"
#include "document/QJXmlPropertyList.h"
#include "support/QJReplacedFiles.h"
#include "support/QJTableTestNames.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Damaged and hostile site documents, one table. Each is opened as `cairns site
// open` opens it. Whatever it holds, the open ends with a clear answer, reads
// nothing outside the document (a valid document and a secret file lie beside
// it as bait), writes nothing anywhere but the store folders, and leaves the
// document byte for byte as it was. A document that opens is also saved
// elsewhere, which must keep what was damaged.
namespace {

// The marker placed in the outside document and the secret file; finding it in an error, a report,
// a cache file or a saved copy means something outside the document was read.
const QByteArray bait = "BAIT-c41rn5";

// Only Refused rows have their message checked; the two opening outcomes share every check except
// the first page's damaged flag.
enum class Outcome {
    Refused,      // open fails with a message naming the problem
    OpensDamaged, // the page opens empty and is reported damaged
    Opens,        // the page opens whole
};

// The folder the rows work in, holding a saved two-page document and the bait.
struct Scene
{
    // root is the per-row temporary folder that snapshots cover; the other three paths lie
    // directly inside it.
    QString root;
    QString document;
    QString outside;
    QString secret;

    // The first page's folder, with relative appended after a slash when non-empty: page("files")
    // gives document + "/pages/1/files", and an empty argument gives the folder itself, as the
    // link and nesting rows need.
    QString page(const QString &relative = QString()) const
    {
        return document + u"/pages/1"_s + (relative.isEmpty() ? QString() : u'/' + relative);
    }
};

// True only when the file opens and every byte is written; WriteOnly on a QFile truncates any
// existing content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Nothing for anything but a regular file: opening a FIFO would wait for a writer.
QByteArray readFile(const QString &path)
{
    // Folders and missing paths also give empty bytes; isFile follows links, so a link to a
    // regular file is read through.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A container filling the framework reads: a dictionary holding the page data.
QByteArray filling(const QVariantMap &dictionary)
{
    // The dictionary is wrapped with an empty file list and an empty sub-container map, then
    // serialized as an XML property list.
    return QJXmlPropertyList::write(QVariantMap{
        {u"dictionary"_s, dictionary}, {u"files"_s, QVariantList()}, {u"subsandwiches"_s, QVariantMap()}});
}

// A page's "cairns" archive written by the framework (a fuzz seed of ours).
QByteArray savedArchive()
{
    // Empty when CAIRNS_SOURCE_DIR is unset or the seed is absent, so the row using it fails its
    // damage step instead of testing an empty archive.
    return readFile(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + u"/tests/fuzz/corpus/sandwich_cairns/page.bplist"_s);
}

// Reads document.plist, applies edit, and writes it back; false on a parse or write failure, so
// the row's setup assertion stops the test.
bool editIndex(const Scene &scene, const std::function<void(QJDocumentIndex &)> &edit)
{
    const QString path = scene.document + u"/document.plist"_s;
    QJDocumentIndex index;
    QString error;
    if (!QJDocumentIndex::read(readFile(path), &index, &error))
        return false;
    edit(index);
    return writeFile(path, index.write());
}

bool pointPageAt(const Scene &scene, const QString &folder)
{
    // Redirects the first index entry's folder to a relative or absolute path as given, without
    // checking it.
    return editIndex(scene, [&](QJDocumentIndex &index) { index.pages[0].folder = folder; });
}

// Builds levels nested sub-containers, each holding an empty filling: levels 3 gives
// folder/subsandwiches/part/subsandwiches/part/subsandwiches/part. The rows use 12, expected
// refused, and 3, expected to open.
bool nest(const QString &folder, int levels)
{
    QString current = folder;
    for (int level = 0; level < levels; ++level) {
        current += u"/subsandwiches/part"_s;
        if (!QDir().mkpath(current) || !writeFile(current + u"/filling.plist"_s, filling({})))
            return false;
    }
    return true;
}

// A sparse log with a line at each end: only the end may be read.
bool hugeLog(const QString &path)
{
    // 64 << 20 is 67108864 bytes; resize extends the file with zero bytes (a hole where the file
    // system allows it), so only the head line is written before the gap and the tail line after
    // it.
    constexpr qint64 size = qint64(64) << 20;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("HEAD-OF-LOG\n") < 0 || !file.resize(size))
        return false;
    return file.seek(size) && file.write("\nTAIL-OF-LOG\n") > 0;
}

// damage runs on a fresh scene and returns false when it could not set the damage up; message is
// empty for rows that open.
struct Row
{
    const char *name;
    std::function<bool(const Scene &)> damage;
    Outcome outcome;
    // Part of the message a refusal gives.
    const char *message;
};

// Google Test prints a parameter through this in failure output; printing only the name keeps the
// std::function out of it.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const std::vector<Row> &rows()
{
    // Built once on first call; each row becomes one test instance named from its name.
    static const std::vector<Row> table{
        {"garbage cairns", [](const Scene &s) {
             // The container is valid but its cairns value is bytes starting with a binary-plist
             // header and nothing valid after it, so the page opens damaged rather than the open
             // being refused.
             return writeFile(s.page(u"filling.plist"_s),
                              filling({{u"cairns"_s, QByteArray("bplist00 but nothing after it")}, {u"version"_s, 100}}));
         }, Outcome::OpensDamaged, ""},
        {"truncated cairns", [](const Scene &s) {
             // Keeps the first half of a real archive inside an intact container.
             const QByteArray archive = savedArchive();
             return !archive.isEmpty()
                 && writeFile(s.page(u"filling.plist"_s),
                              filling({{u"cairns"_s, archive.left(archive.size() / 2)}, {u"version"_s, 100}}));
         }, Outcome::OpensDamaged, ""},
        {"garbage filling", [](const Scene &s) { return writeFile(s.page(u"filling.plist"_s), "\x01\x02 no plist"); },
         Outcome::Refused, "unreadable"},
        {"truncated filling", [](const Scene &s) {
             // Unlike the two rows above, the container itself is cut in half, so the open is
             // refused.
             const QByteArray bytes = readFile(s.page(u"filling.plist"_s));
             return writeFile(s.page(u"filling.plist"_s), bytes.left(bytes.size() / 2));
         }, Outcome::Refused, "unreadable"},
        {"page folder with ../", [](const Scene &s) { return pointPageAt(s, u"../Outside.cairnssite/pages/1"_s); },
         Outcome::Refused, "outside the document"},
        {"page folder with ../ inside", [](const Scene &s) {
             // The leading component stays inside pages, and only the later ../ steps lead out of
             // the document.
             return pointPageAt(s, u"pages/../../Outside.cairnssite/pages/1"_s);
         }, Outcome::Refused, "outside the document"},
        {"absolute page folder", [](const Scene &s) { return pointPageAt(s, s.outside + u"/pages/1"_s); },
         Outcome::Refused, "outside the document"},
        {"recovery folder outside", [](const Scene &s) {
             // The first page's folder is left valid; only an added recovery entry points outside.
             return editIndex(s, [](QJDocumentIndex &index) {
                 index.pages[0].recovery << u"../Outside.cairnssite/pages/1"_s;
             });
         }, Outcome::Refused, "outside the document"},
        {"page id with ../", [](const Scene &s) {
             return editIndex(s, [](QJDocumentIndex &index) { index.pages[0].id = u"../1"_s; });
         }, Outcome::Refused, "valid id"},
        {"page folder used twice", [](const Scene &s) {
             // Two index entries sharing one folder are refused even though the folder itself is
             // valid.
             return editIndex(s, [](QJDocumentIndex &index) { index.pages[1].folder = index.pages[0].folder; });
         }, Outcome::Refused, "named twice"},
        {"page folder a link outside", [](const Scene &s) { return replaceWithLink(s.page(), s.outside + u"/pages/1"_s); },
         Outcome::Refused, "symbolic link"},
        {"pages folder a link outside", [](const Scene &s) {
             return replaceWithLink(s.document + u"/pages"_s, s.outside + u"/pages"_s);
         }, Outcome::Refused, "symbolic link"},
        {"filling a link", [](const Scene &s) {
             return replaceWithLink(s.page(u"filling.plist"_s), s.outside + u"/pages/1/filling.plist"_s);
         }, Outcome::Refused, "symbolic link"},
        {"file a link to a secret", [](const Scene &s) {
             // The link's target is the secret file, so any read through it would carry the
             // marker.
             return QDir().mkpath(s.page(u"files"_s)) && replaceWithLink(s.page(u"files/picture.png"_s), s.secret);
         }, Outcome::Refused, "symbolic link"},
        {"index a link", [](const Scene &s) {
             return replaceWithLink(s.document + u"/document.plist"_s, s.outside + u"/document.plist"_s);
         }, Outcome::Refused, "symbolic link"},
        {"filling a FIFO", [](const Scene &s) { return replaceWithFifo(s.page(u"filling.plist"_s)); },
         Outcome::Refused, "a FIFO"},
        {"file a FIFO", [](const Scene &s) {
             return QDir().mkpath(s.page(u"files"_s)) && replaceWithFifo(s.page(u"files/picture.png"_s));
         }, Outcome::Refused, "a FIFO"},
        {"index a FIFO", [](const Scene &s) { return replaceWithFifo(s.document + u"/document.plist"_s); },
         Outcome::Refused, "a FIFO"},
        {"filling a folder", [](const Scene &s) {
             // The file must be removed first for mkpath to create a folder under the same name.
             return QFile::remove(s.page(u"filling.plist"_s)) && QDir().mkpath(s.page(u"filling.plist"_s));
         }, Outcome::Refused, "a folder"},
        {"file a folder", [](const Scene &s) { return QDir().mkpath(s.page(u"files/picture.png"_s)); },
         Outcome::Refused, "a folder"},
        {"files folder a file", [](const Scene &s) {
             // The result is ignored because the fixture may have no files folder; a regular file
             // then takes its place.
             QDir(s.page(u"files"_s)).removeRecursively();
             return writeFile(s.page(u"files"_s), "not a folder");
         }, Outcome::Refused, "not a folder"},
        {"sub-container a file", [](const Scene &s) {
             // part is a plain file where a sub-container folder is expected.
             return QDir().mkpath(s.page(u"subsandwiches"_s)) && writeFile(s.page(u"subsandwiches/part"_s), "x");
         }, Outcome::Refused, "not a container folder"},
        {"sub-containers nested too deep", [](const Scene &s) { return nest(s.page(), 12); },
         Outcome::Refused, "deeper"},
        {"sub-containers nested within the limit", [](const Scene &s) { return nest(s.page(), 3); },
         Outcome::Opens, ""},
        {"huge log", [](const Scene &s) {
             // The expected answer is an ordinary open; the test body checks how much of the log
             // is kept.
             return QDir().mkpath(s.page(u"files"_s)) && hugeLog(s.page(u"files/log.txt"_s));
         }, Outcome::Opens, ""},
        {"newer index format", [](const Scene &s) {
             return editIndex(s, [](QJDocumentIndex &index) { index.formatVersion = 2; });
         }, Outcome::Refused, "format version 2"},
        {"garbage index", [](const Scene &s) { return writeFile(s.document + u"/document.plist"_s, "<plist><dict><key>"); },
         Outcome::Refused, "document.plist"},
        {"no index", [](const Scene &s) { return QFile::remove(s.document + u"/document.plist"_s); },
         Outcome::Refused, "no site document: it has no document.plist"},
    };
    // A reference to the static table, which lives for the whole program.
    return table;
}

// Every regular file under a folder that holds the bait, by path.
QStringList filesWithBait(const QString &folder)
{
    // NoSymLinks keeps links out of the walk, and the isFile check skips the FIFOs and sockets
    // that QDir::System lets through.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).isFile() && readFile(path).contains(bait))
            found << path;
    }
    return found;
}

QMap<QString, QByteArray> withoutFolder(QMap<QString, QByteArray> tree, const QString &prefix)
{
    // Drops every snapshot entry whose key starts with prefix; with "out/" this removes the saved
    // copy, so the rest can be compared with the earlier snapshot.
    tree.removeIf([&](const auto &entry) { return entry.key().startsWith(prefix); });
    return tree;
}

class HostileDocument : public testing::TestWithParam<Row>
{
protected:
    // One saved document and its bait, copied for each row.
    static void SetUpTestSuite()
    {
        // Builds the shared originals once: the default fixture as Site.cairnssite, an
        // Outside.cairnssite whose single page holds the marker, and secret.txt holding it too.
        pristine = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(pristine->isValid());
        ASSERT_TRUE(QJSiteFixture::save(pristine->filePath(u"Site.cairnssite"_s)));
        ASSERT_TRUE(QJSiteFixture::save(pristine->filePath(u"Outside.cairnssite"_s),
                                        {{u"1"_s, u"Bait"_s, {QString::fromLatin1(bait)}}}));
        ASSERT_TRUE(writeFile(pristine->filePath(u"secret.txt"_s), bait + " secret"));
    }
    static void TearDownTestSuite() { pristine.reset(); }

    // Shared by every row and only read from; each test copies it into its own folder.
    static std::unique_ptr<QTemporaryDir> pristine;
};
std::unique_ptr<QTemporaryDir> HostileDocument::pristine;

TEST_P(HostileDocument, OpensWithAClearAnswerAndChangesNothing)
{
    const Row &row = GetParam();
    // A fresh folder per row, so no row's damage reaches another.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QJTreeSnapshot::copy(pristine->path(), folder.path()));
    const Scene scene{folder.path(), folder.filePath(u"Site.cairnssite"_s), folder.filePath(u"Outside.cairnssite"_s),
                      folder.filePath(u"secret.txt"_s)};
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Cache files that already hold the marker before this row are recorded, so only new ones
    // count as a leak.
    const QStringList baitInCaches = filesWithBait(caches);
    ASSERT_TRUE(row.damage(scene));
    // Taken after the damage and before the open, so both checks compare against the damaged tree.
    const auto before = QJTreeSnapshot::take(scene.root);
    // Empty for rows where the filling is a FIFO, a folder or missing, since readFile reads only
    // regular files.
    const QByteArray originalFilling = readFile(scene.page(u"filling.plist"_s));
    // True only in the huge-log row: 1 << 20 is 1048576 bytes, far below that log's 64 MiB.
    const bool hugeLog = QFileInfo(scene.page(u"files/log.txt"_s)).size() > (qint64(1) << 20);

    // A read that blocks (a FIFO opened for reading) ends the test program
    // instead of hanging it.
    ::alarm(120);
    // The alarm is 120 seconds; its default action ends the process, and alarm(0) cancels it once
    // open returns.
    QJSiteDocument document(QJSiteFixture::loader());
    const bool opened = document.open(scene.document);
    ::alarm(0);

    // Copied once for use in failure messages.
    const std::string answer = document.errorString().toStdString();
    switch (row.outcome) {
    case Outcome::Refused:
        EXPECT_FALSE(opened);
        EXPECT_TRUE(document.errorString().contains(QLatin1String(row.message), Qt::CaseInsensitive)) << answer;
        // Even a refusal must not echo text read from outside the document.
        EXPECT_FALSE(document.errorString().contains(QString::fromLatin1(bait))) << answer;
        break;
    case Outcome::OpensDamaged:
    case Outcome::Opens:
        ASSERT_TRUE(opened) << answer;
        // The fixture saves two pages; only the first is ever damaged.
        ASSERT_EQ(document.pages().size(), 2);
        EXPECT_EQ(document.pages().first().damaged, row.outcome == Outcome::OpensDamaged);
        for (const auto &page : document.pages()) {
            const QByteArray report = QJsonDocument(document.report(page, true, true)).toJson();
            EXPECT_FALSE(report.contains(bait)) << report.constData();
            // The address comparison picks out the first page, the one holding the log.
            if (hugeLog && &page == &document.pages().first()) {
                // Only the end of a huge saved log is kept.
                EXPECT_TRUE(report.contains("TAIL-OF-LOG"));
                EXPECT_FALSE(report.contains("HEAD-OF-LOG"));
                // NULs escaped as JSON: six bytes for each kept unit at most.
                EXPECT_LT(report.size(), 1000000);
            }
        }
        break;
    }
    // Compared against the list taken before the row, so only newly written files holding the
    // marker fail.
    EXPECT_EQ(filesWithBait(caches), baitInCaches) << "the store folders hold nothing from outside the document";
    EXPECT_EQ(QJTreeSnapshot::take(scene.root), before) << "opening writes nothing";

    // Only a document that opened is saved, at out/Copy.cairnssite beside the original.
    if (opened) {
        const QString copy = folder.filePath(u"out/Copy.cairnssite"_s);
        ASSERT_TRUE(QDir().mkpath(folder.filePath(u"out"_s)));
        ASSERT_TRUE(document.save(copy)) << document.errorString().toStdString();
        // The copy under out/ is filtered out; everything else must still match the snapshot taken
        // after the damage.
        EXPECT_EQ(withoutFolder(QJTreeSnapshot::take(scene.root), u"out/"_s), before)
            << "saving elsewhere leaves the document as it was";
        EXPECT_TRUE(filesWithBait(folder.filePath(u"out"_s)).isEmpty());
        const auto saved = QJTreeSnapshot::take(copy);
        if (row.outcome == Outcome::OpensDamaged) {
            // The damaged filling's exact bytes must be the content of some file in the copy.
            EXPECT_TRUE(std::find(saved.cbegin(), saved.cend(), originalFilling) != saved.cend())
                << "the damaged page's original is kept:\n" << QJTreeSnapshot::listing(saved).toStdString();
        }
        QJSiteDocument reopened(QJSiteFixture::loader());
        // The saved copy must itself open, damaged pages included.
        EXPECT_TRUE(reopened.open(copy)) << reopened.errorString().toStdString();
    }
    document.close();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileDocument, testing::ValuesIn(rows()), tableRowTestName<Row>);

} // namespace
