/*
 * Builds a block bundle, Hostile.cairn, inside a temporary site, harms it in one of several ways,
 * and checks three things: `cairns publish` and `cairns block show` refuse the harmed file with a
 * fixed message, finish within the time limit, and never copy or print the bait. Site lays out the
 * folder. writeBundle writes each bundle file, plus a twin outside the bundle that holds the bait.
 * Each HostileCase's harm then swaps a file for a link, a FIFO or an oversized file. Two tests
 * first show that the whole bundle publishes every file, also when the bundle itself is reached
 * through a link.
 */
#include "app/QJCairnsCommand.h"
#include "support/QJReplacedFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

// Block bundles built to reach outside themselves or to hang a reader, each
// published and shown by the program under a time limit. Every file outside
// the bundle holds the bait text, which must reach no output.
namespace {

// Finding this text in any published file or in either output stream means the program read
// outside the bundle.
const QByteArray bundleBait = "BAIT-6d1f0c-outside-the-bundle";
// The size limits of a definition and of a template file.
const qint64 textLimit = 16 * 1024 * 1024;

// %1 is the title: "Hostile" inside the bundle and the bait outside it. The definition names three
// templates and two assets, three of them under sub/, so a link at Resources or at sub reaches
// several kinds of file.
const QString definition = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>CFBundleIdentifier</key><string>org.example.cairns.hostile</string>"
    "<key>title</key><string>%1</string>"
    "<key>minAPIVersion</key><integer>5</integer>"
    "<key>icon</key><string>icon</string>"
    "<key>templates</key><array>"
    "<dict><key>type</key><string>html</string><key>fileName</key><string>block.html</string></dict>"
    "<dict><key>type</key><string>css</string><key>fileName</key><string>sub/block.css</string></dict>"
    "<dict><key>type</key><string>file</string><key>scope</key><string>page</string>"
    "<key>fileName</key><string>sub/page.txt</string></dict>"
    "</array>"
    "<key>assets</key><array>"
    "<dict><key>fileName</key><string>asset.txt</string></dict>"
    "<dict><key>fileName</key><string>sub/deep.txt</string><key>siteAsset</key><true/></dict>"
    "</array></dict></plist>\n");

// Every resource the definition names, plus two icon sizes; each one gets an inside copy and a
// bait copy.
const QStringList resourceNames = {"block.html", "sub/block.css", "sub/page.txt", "asset.txt", "sub/deep.txt",
                                   "icon@58.png", "icon@50.png"};

// A page holding one block of the hostile type, so publishing must read the bundle.
const QByteArray pageTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>type</key><string>template</string><key>cairns</key><array>"
                                "<dict><key>type</key><string>org.example.cairns.hostile</string></dict>"
                                "</array></dict></plist>\n";

// Makes the parent folders, then truncates and writes. An ASSERT in this void helper ends only the
// helper, not the calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A block bundle with every kind of file, and the same names outside it
// holding the bait.
void writeBundle(const QString &bundle, const QString &outside)
{
    write(bundle + "/Contents/Info.plist", definition.arg("Hostile").toUtf8());
    write(outside + "/Info.plist", definition.arg(QString::fromLatin1(bundleBait)).toUtf8());
    for (const QString &name : resourceNames) {
        // Each inside copy says "inside" followed by its name; the unharmed test looks for "inside
        // block.html" in index.html.
        write(bundle + "/Contents/Resources/" + name, "<p class=\"hostile\">inside " + name.toUtf8() + "</p>\n");
        write(outside + "/Resources/" + name, bundleBait + '\n');
    }
}

// A sparse file of the given size: as large as asked, cheap to make.
void replaceWithSize(const QString &path, qint64 size)
{
    // The old file is removed first, so that opening makes a new regular file instead of opening
    // whatever stood at the path.
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
}

// One row of the table. The name feeds SCOPED_TRACE, and publishExit also decides whether
// index.html should exist: it is absent only when publishExit is 2.
struct HostileCase
{
    const char *name;
    // Harms the bundle; `outside` holds the bait.
    std::function<void(const QString &bundle, const QString &outside)> harm;
    // What the refusal says after "refused "; BUNDLE stands for the bundle path.
    const char *message;
    // 2 where the block type cannot be read at all: its page is refused and
    // nothing is written.
    int publishExit;
};

// Appended to the bundle path; the outside twin uses plain /Resources.
const QString resources = QStringLiteral("/Contents/Resources");

const QList<HostileCase> &hostileCases()
{
    // The table is built on the first call. A refused definition gives exit 2. A refused template,
    // asset or folder gives 3, and the page is still written. The icon case gives 0.
    static const QList<HostileCase> cases = {
        {"resources folder linked out",
         [](const QString &bundle, const QString &outside) { EXPECT_TRUE(replaceWithLink(bundle + resources, outside + "/Resources")); },
         "\"Contents/Resources/block.html\" in the block bundle BUNDLE: \"Resources\" is a link", 3},
        {"sub-folder linked out",
         [](const QString &bundle, const QString &outside) {
             // Only sub/ points outside, so block.html and asset.txt stay inside, while block.css,
             // page.txt and deep.txt would come from the bait.
             EXPECT_TRUE(replaceWithLink(bundle + resources + "/sub", outside + "/Resources/sub"));
         },
         "\"Contents/Resources/sub/block.css\" in the block bundle BUNDLE: \"sub\" is a link", 3},
        {"definition linked out",
         [](const QString &bundle, const QString &outside) {
             // The linked definition is the outside copy, whose title is the bait.
             EXPECT_TRUE(replaceWithLink(bundle + "/Contents/Info.plist", outside + "/Info.plist"));
         },
         "\"Contents/Info.plist\" in the block bundle BUNDLE: \"Info.plist\" is a link", 2},
        {"definition a FIFO", [](const QString &bundle, const QString &) { EXPECT_TRUE(replaceWithFifo(bundle + "/Contents/Info.plist")); },
         "\"Contents/Info.plist\" in the block bundle BUNDLE: it is a FIFO", 2},
        {"template a FIFO", [](const QString &bundle, const QString &) { EXPECT_TRUE(replaceWithFifo(bundle + resources + "/block.html")); },
         "\"Contents/Resources/block.html\" in the block bundle BUNDLE: it is a FIFO", 3},
        // Publishing reads no icon: the page is whole.
        {"icon a FIFO", [](const QString &bundle, const QString &) { EXPECT_TRUE(replaceWithFifo(bundle + resources + "/icon@58.png")); },
         "\"Contents/Resources/icon@58.png\" in the block bundle BUNDLE: it is a FIFO", 0},
        {"asset a FIFO", [](const QString &bundle, const QString &) { EXPECT_TRUE(replaceWithFifo(bundle + resources + "/asset.txt")); },
         "\"Contents/Resources/asset.txt\" in the block bundle BUNDLE: it is a FIFO", 3},
        {"definition past its limit",
         [](const QString &bundle, const QString &) { replaceWithSize(bundle + "/Contents/Info.plist", textLimit + 1); },
         "\"Contents/Info.plist\" in the block bundle BUNDLE: it has 16777217 bytes, more than the 16777216 bytes a "
         "definition file may have", 2},
        {"template past its limit",
         [](const QString &bundle, const QString &) { replaceWithSize(bundle + resources + "/block.html", textLimit + 1); },
         "\"Contents/Resources/block.html\" in the block bundle BUNDLE: it has 16777217 bytes, more than the 16777216 "
         "bytes a template file may have", 3},
        {"link loop",
         [](const QString &bundle, const QString &) {
             // Sub and loop name each other by relative name. The expected refusal is the same one
             // as when sub is linked out.
             EXPECT_TRUE(replaceWithLink(bundle + resources + "/sub", QStringLiteral("loop")));
             EXPECT_TRUE(replaceWithLink(bundle + resources + "/loop", QStringLiteral("sub")));
         },
         "\"Contents/Resources/sub/block.css\" in the block bundle BUNDLE: \"sub\" is a link", 3},
    };
    return cases;
}

// Every file below the folder that holds the bait, relative to it.
QStringList baited(const QString &folder)
{
    // Walks every file, hidden ones included, through all sub-folders. A file that cannot be
    // opened counts as not baited.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bundleBait))
            found << QDir(folder).relativeFilePath(file.fileName());
    }
    return found;
}

// Each Site has its own temporary folder holding blocks/Hostile.cairn, the outside twin,
// page.plist and the out folder that publishing fills. The constructor writes the whole bundle and
// the page, so each case starts unharmed.
struct Site
{
    QTemporaryDir folder;
    QString library() const { return folder.filePath("blocks"); }
    QString bundle() const { return library() + "/Hostile.cairn"; }
    QString outside() const { return folder.filePath("outside"); }
    QString page() const { return folder.filePath("page.plist"); }
    QString out() const { return folder.filePath("out"); }

    Site()
    {
        writeBundle(bundle(), outside());
        write(page(), pageTemplate);
    }
};

// A hang fails the run instead of blocking the tests.
constexpr int timeLimit = 30000;

// Both commands run with the system environment and the 30-second limit.
CommandResult publish(const Site &site)
{
    return cairns({"publish", site.page(), "--library", site.library(), "--out", site.out()},
                  QProcessEnvironment::systemEnvironment(), timeLimit);
}

CommandResult show(const QString &bundle)
{
    return cairns({"block", "show", bundle, "--templates"}, QProcessEnvironment::systemEnvironment(), timeLimit);
}

// True when any single line holds the fragment.
bool hasLine(const QString &text, const QString &fragment)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(fragment))
            return true;
    return false;
}

TEST(HostileBundle, AnUnharmedBundlePublishesEveryFile)
{
    // The table below shows refusals; this shows that the same bundle, whole,
    // gives the files the refusals take away.
    Site site;
    const CommandResult run = publish(site);
    // Timing out is checked before anything else, so no later check reads the output of a run that
    // did not finish.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile index(site.out() + "/index.html");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains("inside block.html"));
    // The assets and page.txt go to files/. The site asset deep.txt goes to
    // rw_common/plugins/cairns/, without its sub/ folder.
    for (const char *file : {"/files/asset.txt", "/files/page.txt", "/rw_common/plugins/cairns/deep.txt"})
        EXPECT_TRUE(QFileInfo(site.out() + file).isFile()) << file;
    EXPECT_EQ(show(site.bundle()).exitCode, 0);
}

TEST(HostileBundle, ABundleReachedThroughALinkIsRead)
{
    Site site;
    // The bundle moves to kept/, and blocks/Hostile.cairn becomes a link to it. Unlike a link
    // inside the bundle, this one is followed, and the asset is still published.
    const QString kept = site.folder.filePath("kept/Hostile.cairn");
    QDir().mkpath(site.folder.filePath("kept"));
    ASSERT_TRUE(QDir().rename(site.bundle(), kept));
    ASSERT_TRUE(QFile::link(kept, site.bundle()));
    const CommandResult run = publish(site);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(site.out() + "/files/asset.txt").isFile());
}

TEST(HostileBundle, NothingFromOutsideIsPublishedAndNothingHangs)
{
    for (const HostileCase &hostile : hostileCases()) {
        SCOPED_TRACE(hostile.name);
        // A fresh Site for each case, so no harm carries over into the next case.
        Site site;
        hostile.harm(site.bundle(), site.outside());
        // For example, in the definition-FIFO case the expected line is: refused
        // "Contents/Info.plist" in the block bundle, then the bundle's path, then ": it is a
        // FIFO".
        const QString message =
            QStringLiteral("refused ") + QString::fromUtf8(hostile.message).replace("BUNDLE", site.bundle());

        const CommandResult published = publish(site);
        ASSERT_FALSE(published.timedOut);
        EXPECT_EQ(published.exitCode, hostile.publishExit) << published.err.toStdString();
        // With exit 0, the icon case, publish prints no refusal to check.
        if (hostile.publishExit != 0) {
            EXPECT_TRUE(hasLine(published.err, message)) << "missing: " << message.toStdString() << "\n" << published.err.toStdString();
        }
        // index.html exists for exits 0 and 3, and is missing for exit 2.
        EXPECT_EQ(QFileInfo(site.out() + "/index.html").isFile(), hostile.publishExit != 2);
        // Whatever the exit code, the published files and both output streams must be free of the
        // bait.
        EXPECT_EQ(baited(site.out()), QStringList());
        EXPECT_FALSE(published.out.toUtf8().contains(bundleBait) || published.err.toUtf8().contains(bundleBait));

        // Show succeeds in every case and names the refusal on stderr, the icon FIFO included,
        // even though publish never read the icon.
        const CommandResult shown = show(site.bundle());
        ASSERT_FALSE(shown.timedOut);
        EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        EXPECT_TRUE(hasLine(shown.err, message)) << "missing: " << message.toStdString() << "\n" << shown.err.toStdString();
        EXPECT_FALSE(shown.out.toUtf8().contains(bundleBait) || shown.err.toUtf8().contains(bundleBait));
    }
}

} // namespace
