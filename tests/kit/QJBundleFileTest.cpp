/*
 * Tests QJBundleFile, which opens files inside a block bundle under a size limit for each use and
 * under rules on the path. makeFifo and makeSized build the awkward files the tests need: a FIFO
 * that would block a reader, and a sparse file of any size. The tests check that a file exactly at
 * its use's limit opens and reads whole, and that one byte more is refused. They check that no
 * component below the bundle folder may be a link, lead upward or be a non-regular file, with open
 * and find agreeing on the problem text. They also check that the bundle folder itself may be a
 * link, and that a slice meeting such files logs one refusal per file instead of blocking.
 */
#include "QJTestBundle.h"

#include "foundation/QJLog.h"
#include "kit/QJBundleFile.h"
#include "kit/QJSlice.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Use = QJBundleFile::Use;
using Status = QJBundleFile::Status;

void makeFifo(const QString &path)
{
    // mkfifo fails when the path already exists, and the callers make FIFOs where the bundle
    // writer has already put regular files.
    QFile::remove(path);
    // A fatal assertion here returns only from this helper, so the calling test carries on after a
    // failure.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
}

// A sparse file: any size, cheap to make.
void makeSized(const QString &path, qint64 size)
{
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // resize sets the length without writing the bytes, so a file past the 16 MiB floor is quick
    // to make.
    ASSERT_TRUE(file.resize(size));
}

TEST(QJBundleFile, EachUseOpensAtItsLimitAndRefusesOneByteMore)
{
    QJTestBundle bundles;
    const QString bundle = bundles.write(QStringLiteral("sized"), {});
    const QString file = bundle + QLatin1String("/Contents/Resources/big");
    // Each Use has its own limit, so each one is checked at the limit and one byte past it.
    for (const Use use : {Use::Definition, Use::Template, Use::Asset}) {
        SCOPED_TRACE(int(use));
        const qint64 limit = QJBundleFile::limit(use);
        // Well above any real bundle file.
        EXPECT_GE(limit, 16 * 1024 * 1024);

        makeSized(file, limit);
        // The file is exactly limit bytes, and it must still be Found, with its reported size
        // equal to the limit.
        QJBundleFile::Opened atLimit = QJBundleFile::open(bundle, QStringLiteral("Contents/Resources/big"), use);
        EXPECT_EQ(atLimit.status, Status::Found) << atLimit.problem.toStdString();
        EXPECT_EQ(atLimit.size, limit);
        // Reading the largest definition or template whole; an asset is copied
        // by the same loop, so one full read shows the limit holds for the read.
        if (use != Use::Asset) {
            EXPECT_EQ(atLimit.readAll(use).size(), limit);
        }

        // One byte past the limit: open must refuse on the size alone. It returns no descriptor
        // (-1) and a problem text naming both the size and the limit.
        makeSized(file, limit + 1);
        const QJBundleFile::Opened over = QJBundleFile::open(bundle, QStringLiteral("Contents/Resources/big"), use);
        EXPECT_EQ(over.status, Status::Refused);
        EXPECT_EQ(over.descriptor, -1);
        // startsWith is used because the problem text may go on after the limit figure.
        EXPECT_TRUE(over.problem.startsWith(
            QStringLiteral("refused \"Contents/Resources/big\" in the block bundle %1: it has %2 bytes, more than the %3 bytes")
                .arg(bundle)
                .arg(limit + 1)
                .arg(limit)))
            << over.problem.toStdString();
        // openPath takes the full path instead of a bundle plus a relative name, and it must apply
        // the same limit.
        EXPECT_EQ(QJBundleFile::openPath(file, use).status, Status::Refused);
    }
}

// One row of the path table. change alters a fresh bundle, and file is the name below
// Contents/Resources. status is what both open and find must report, and reason is the tail of the
// problem text when status is Refused.
struct PathCase
{
    const char *name;
    // Changes the bundle before "Contents/Resources/<file>" is opened.
    std::function<void(const QString &bundle, const QString &outside)> change;
    const char *file;
    Status status;
    const char *reason; // the end of the problem text
};

TEST(QJBundleFile, NothingBelowTheBundleFolderLeadsThroughALinkOrBlocks)
{
    const QString r = QStringLiteral("/Contents/Resources");
    // QFile::link will not replace an existing entry, so whatever is at path, a folder or a file,
    // is removed first.
    const auto link = [](const QString &target, const QString &path) {
        QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
    };
    // The first six rows make no change. Dots and doubled slashes still reach the file, while a
    // file used as a folder counts as Missing, not Refused.
    const QList<PathCase> cases = {
        {"a plain file", [](const QString &, const QString &) {}, "a.txt", Status::Found, ""},
        {"a file in a sub-folder", [](const QString &, const QString &) {}, "sub/b.txt", Status::Found, ""},
        {"dots and doubled slashes", [](const QString &, const QString &) {}, "./sub//b.txt", Status::Found, ""},
        {"a missing file", [](const QString &, const QString &) {}, "none.txt", Status::Missing, ""},
        {"a missing folder", [](const QString &, const QString &) {}, "none/b.txt", Status::Missing, ""},
        {"a file where a folder would be", [](const QString &, const QString &) {}, "a.txt/b.txt", Status::Missing, ""},
        {"a name leading up", [](const QString &, const QString &) {}, "sub/../../Info.plist", Status::Refused,
         "the name leads up out of its folder"},
        {"the resources folder linked out", [&](const QString &b, const QString &o) { link(o, b + r); }, "a.txt",
         Status::Refused, "\"Resources\" is a link, and nothing in a block bundle may lead through one"},
        {"the contents folder linked out", [&](const QString &b, const QString &o) { link(o, b + "/Contents"); },
         "a.txt", Status::Refused, "\"Contents\" is a link, and nothing in a block bundle may lead through one"},
        {"a sub-folder linked out", [&](const QString &b, const QString &o) { link(o, b + r + "/sub"); }, "sub/b.txt",
         Status::Refused, "\"sub\" is a link, and nothing in a block bundle may lead through one"},
        {"a file linked out", [&](const QString &b, const QString &o) { link(o + "/a.txt", b + r + "/a.txt"); },
         "a.txt", Status::Refused, "\"a.txt\" is a link, and nothing in a block bundle may lead through one"},
        // Even a link that stays inside is refused: no link is followed at all.
        {"a file linked inside", [&](const QString &b, const QString &) { link("sub/b.txt", b + r + "/a.txt"); },
         "a.txt", Status::Refused, "\"a.txt\" is a link, and nothing in a block bundle may lead through one"},
        {"a link loop", [&](const QString &b, const QString &) { link("loop", b + r + "/sub"); link("sub", b + r + "/loop"); },
         "sub/b.txt", Status::Refused, "\"sub\" is a link, and nothing in a block bundle may lead through one"},
        {"a FIFO", [](const QString &b, const QString &) { makeFifo(b + "/Contents/Resources/a.txt"); }, "a.txt",
         Status::Refused, "it is a FIFO, not a regular file"},
        {"a folder", [](const QString &, const QString &) {}, "sub", Status::Refused,
         "it is a folder, not a regular file"},
    };
    for (const PathCase &pathCase : cases) {
        SCOPED_TRACE(pathCase.name);
        // A new QJTestBundle for each case, because the changes replace folders with links that
        // would otherwise carry into the next case.
        QJTestBundle bundles;
        const QString outside = bundles.folder() + QLatin1String("/outside");
        // The outside files have the same names as the bundle's files but hold "outside". Reading
        // that text would show that a link had been followed.
        QJTestBundle::writeFile(outside + QLatin1String("/a.txt"), "outside");
        QJTestBundle::writeFile(outside + QLatin1String("/b.txt"), "outside");
        const QString bundle = bundles.write(QStringLiteral("b"), {}, {{"a.txt", "inside"}, {"sub/b.txt", "inside"}});
        pathCase.change(bundle, outside);
        const QString relative = QStringLiteral("Contents/Resources/") + QLatin1String(pathCase.file);

        // Template is used for every case because size plays no part in these cases.
        QJBundleFile::Opened opened = QJBundleFile::open(bundle, relative, Use::Template);
        EXPECT_EQ(opened.status, pathCase.status) << opened.problem.toStdString();
        QString found;
        // find must report the same status as open, and it fills found with the same problem text.
        EXPECT_EQ(QJBundleFile::find(bundle, relative, &found), pathCase.status) << found.toStdString();
        if (pathCase.status == Status::Found) {
            // The text "inside" proves the file came from the bundle and not from the outside
            // copy.
            EXPECT_EQ(opened.readAll(Use::Template), QByteArray("inside"));
        } else if (pathCase.status == Status::Refused) {
            const QString expected =
                QStringLiteral("refused \"%1\" in the block bundle %2: %3").arg(relative, bundle, QLatin1String(pathCase.reason));
            EXPECT_EQ(opened.problem, expected);
            EXPECT_EQ(found, expected);
        }
    }
}

TEST(QJBundleFile, TheBundleFolderItselfMayBeALink)
{
    // The rule against links starts below the bundle folder. Here the path passed as the bundle is
    // itself a link to a bundle written next to it.
    QJTestBundle bundles;
    const QString bundle = bundles.write(QStringLiteral("kept"), {}, {{"a.txt", "inside"}});
    const QString linked = bundles.folder() + QLatin1String("/linked.cairn");
    ASSERT_TRUE(QFile::link(bundle, linked));
    QJBundleFile::Opened opened = QJBundleFile::open(linked, QStringLiteral("Contents/Resources/a.txt"), Use::Template);
    EXPECT_EQ(opened.readAll(Use::Template), QByteArray("inside"));
}

// What a definition does with its files when they would block or are too large:
// it answers at once, as for an unreadable file, with one line naming the file.
TEST(QJBundleFile, ADefinitionNeitherBlocksNorReadsPastALimit)
{
    QJTestBundle bundles;
    // The definition names an icon and one html template with no scope, so htmlEach has to read
    // t.html.
    const QVariantMap info{{"CFBundleIdentifier", "org.example.cairns.fifo"},
                           {"icon", "icon"},
                           {"templates", QVariantList{QVariantMap{{"type", "html"}, {"fileName", "t.html"}}}}};
    const QString path = bundles.write(QStringLiteral("f"), info, {{"t.html", "<T>"}, {"icon@50.png", "png"}});
    const QString r = path + QLatin1String("/Contents/Resources/");
    makeFifo(r + QLatin1String("t.html"));
    // cairn.dat is made as a FIFO even though the bundle writer never wrote it, so the user-data
    // read also meets one.
    makeFifo(r + QLatin1String("cairn.dat"));
    makeFifo(r + QLatin1String("icon@50.png"));
    // reload drops the slices read earlier, so this slice sees the FIFOs.
    QJSlice::reload();
    auto slice = QJSlice::sliceWithPath(path);
    {
        QJLogCapture log;
        // Opening a FIFO to read waits for a writer. Each getter must therefore return at once
        // with an empty or null result for the test to finish.
        EXPECT_EQ(slice->htmlEach(), QStringLiteral(""));
        EXPECT_TRUE(slice->userData().isNull());
        EXPECT_TRUE(slice->image50().isNull());
        for (const char *file : {"t.html", "cairn.dat", "icon@50.png"}) {
            const QString line = QStringLiteral("refused \"Contents/Resources/%1\" in the block bundle %2: it is a FIFO")
                                     .arg(QLatin1String(file), path);
            EXPECT_TRUE(log.contains(line)) << file << "\n" << log.lines().join('\n').toStdString();
        }
    }

    // With Info.plist a FIFO, the definition cannot start.
    makeFifo(path + QLatin1String("/Contents/Info.plist"));
    QJSlice::reload();
    slice = QJSlice::sliceWithPath(path);
    QJLogCapture log;
    EXPECT_TRUE(slice->uid().isNull());
    // uid is asked twice, yet exactly one log line is expected, so the failed start is logged only
    // once.
    EXPECT_TRUE(slice->uid().isNull());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Initializing cairn failed: refused \"Contents/Info.plist\" in the "
                                                      "block bundle %1: it is a FIFO, not a regular file")
                                           .arg(path)});

    log.clear();
    // An Info.plist one byte past the Definition limit is refused on its size. title still gives
    // "f", the name the bundle was written under, and the single log line mentions the limit.
    makeSized(path + QLatin1String("/Contents/Info.plist"), QJBundleFile::limit(Use::Definition) + 1);
    QJSlice::reload();
    EXPECT_EQ(QJSlice::sliceWithPath(path)->title(), QStringLiteral("f"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains(QLatin1String("more than the"))) << log.lines().first().toStdString();
}

} // namespace
