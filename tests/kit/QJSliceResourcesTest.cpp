/*
 * Exercises how a slice maps resource names to files inside its bundle's Contents/Resources
 * folder. For names that exist and stay inside that folder, filePathForFile answers the canonical
 * path. For names that are empty, absolute, home-relative, climb out with "..", or leave through
 * symbolic links, it answers a null string and writes one log line. assets and siteAssets read the
 * definition's "assets" list, split the entries by their siteAsset flag and resolve the names
 * without checking that the files exist. The icon test follows the fallbacks from a named icon to
 * the library image to the framework's default icons.
 */
#include "QJFreshSlice.h"
#include "QJTestBundle.h"

#include "foundation/QJLog.h"
#include "foundation/QJStandardPaths.h"
#include "kit/QJSlice.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The canonical form resolves links and dots, so the expected paths match what filePathForFile
// answers. QFileInfo gives an empty string here for a path that does not exist.
QString real(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

TEST(QJSliceResources, NamesWithSubFoldersAndDotsResolveInsideResources)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(QStringLiteral("r"), {}, {{"css/site.min.css", "x"}, {"plain", "y"},
                                                                        {"a..b.txt", "z"}}));
    const QString resources = slice->resourcePath();
    EXPECT_EQ(resources, slice->path() + QLatin1String("/Contents/Resources"));
    EXPECT_EQ(slice->filePathForFile(QStringLiteral("css/site.min.css")), real(resources + "/css/site.min.css"));
    EXPECT_EQ(slice->filePathForFile(QStringLiteral("plain")), real(resources + "/plain"));
    EXPECT_EQ(slice->filePathForFile(QStringLiteral("a..b.txt")), real(resources + "/a..b.txt"));
    // A leading "./" is accepted and leads to the same file as the bare name.
    EXPECT_EQ(slice->filePathForFile(QStringLiteral("./plain")), real(resources + "/plain"));
    EXPECT_TRUE(slice->filePathForFile(QStringLiteral("css/missing.css")).isNull());
    EXPECT_TRUE(slice->filePathForFile(QString()).isNull());
}

TEST(QJSliceResources, RefusedNamesGiveNoneAndALogLine)
{
    QJTestBundle bundles;
    // The secret file sits beside the bundle, outside its Resources folder, so a name can reach it
    // only by escaping that folder.
    QJTestBundle::writeFile(bundles.folder() + QLatin1String("/secret.txt"), "secret");
    const QString path = bundles.write(QStringLiteral("r"), {}, {{"ok.txt", "ok"}});
    // Both links live inside Resources but point out of it. "link.txt" is a link to a file and
    // "up" a link to a folder, so a name under "up" also leaves Resources.
    ASSERT_TRUE(QFile::link(bundles.folder() + QLatin1String("/secret.txt"),
                            path + QLatin1String("/Contents/Resources/link.txt")));
    ASSERT_TRUE(QFile::link(bundles.folder(), path + QLatin1String("/Contents/Resources/up")));
    const auto slice = sliceFor(path);
    const QString refused[] = {"", ".", "/etc/hostname", "~/x", "../r.cairn/Contents/Info.plist",
                               "sub/../../../secret.txt", "link.txt", "up/secret.txt"};
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        QJLogCapture log;
        EXPECT_TRUE(slice->filePathForFile(name).isNull());
        // Each refused name must produce exactly one log line.
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST(QJSliceResources, AssetsListInsideNamesWithoutCheckingExistence)
{
    QJTestBundle bundles;
    // The entries cover both spellings of the name key, both siteAsset values, a missing flag, a
    // name that climbs out, an entry without a name and a value that is no dictionary.
    const QVariantList entries{
        QVariantMap{{"fileName", "css/a.css"}},
        QVariantMap{{"filename", "a.js"}, {"siteAsset", true}},
        QVariantMap{{"fileName", "b.js"}, {"siteAsset", false}},
        QVariantMap{{"fileName", "../escape.js"}, {"siteAsset", true}},
        QVariantMap{{"siteAsset", true}},
        QStringLiteral("not a dictionary"),
    };
    const auto slice = sliceFor(bundles.write(QStringLiteral("a"), {{"assets", entries}}));
    const QString resources = real(slice->resourcePath());
    QJLogCapture log;
    // An entry without siteAsset counts as a plain asset, like one with the flag set to false.
    // "a.js" is read through the lowercase "filename" key. The entry without a name and the plain
    // string are dropped, and "../escape.js" is dropped with its name written to the log. None of
    // these files was written, which shows that existence is not checked.
    EXPECT_EQ(slice->assets(), (QStringList{resources + "/css/a.css", resources + "/b.js"}));
    EXPECT_EQ(slice->siteAssets(), (QStringList{resources + "/a.js"}));
    EXPECT_TRUE(log.contains(QStringLiteral("../escape.js")));

    // An empty "assets" list gives empty lists, not none.
    const auto empty = QJSlice::sliceWithPath(bundles.write(QStringLiteral("e"), {{"assets", QVariantList{}}}));
    EXPECT_EQ(empty->assets(), QStringList());
    EXPECT_EQ(empty->siteAssets(), QStringList());

    // Nothing exists at this path, so there is no bundle. Even a definition set by hand then gives
    // empty lists, and with no "assets" key the answer is none.
    const auto unbundled = QJSlice::sliceWithPath(bundles.folder() + QLatin1String("/none.cairn"));
    unbundled->setInfoDict({{"assets", entries}});
    EXPECT_EQ(unbundled->assets(), QStringList());
    EXPECT_EQ(unbundled->siteAssets(), QStringList());
    unbundled->setInfoDict({});
    EXPECT_FALSE(unbundled->assets());
}

TEST(QJSliceResources, IconFallbacks)
{
    QJTestBundle bundles;
    // The fallback icons come from the framework resources folder. The asserts stop the test if
    // they are absent, since every later fallback depends on them.
    const QString framework58 = QJStandardPaths::frameworkResourcesFolder() + "/Resources/userCairnIcon@58.png";
    const QString framework50 = QJStandardPaths::frameworkResourcesFolder() + "/Resources/userCairnIcon@50.png";
    ASSERT_TRUE(QFileInfo::exists(framework58));
    ASSERT_TRUE(QFileInfo::exists(framework50));
    const QJTestBundle::Files icons{{"img/i@58.png", "58"}, {"img/i@50.png", "50"}, {"lib.png", "lib"}};

    const auto named = sliceFor(bundles.write(QStringLiteral("named"), {{"icon", "img/i"}, {"libraryImageFile", "lib.png"}}, icons));
    EXPECT_TRUE(named->imagePath58().endsWith(QLatin1String("/Contents/Resources/img/i@58.png")));
    EXPECT_TRUE(named->imagePath50().endsWith(QLatin1String("/Contents/Resources/img/i@50.png")));

    // A named icon whose file is missing has no further fallback.
    const auto missing = QJSlice::sliceWithPath(
        bundles.write(QStringLiteral("missing"), {{"icon", "nope"}, {"libraryImageFile", "lib.png"}}, icons));
    EXPECT_TRUE(missing->imagePath58().isNull());
    EXPECT_TRUE(missing->image50().isNull());

    // Without an "icon" key, both sizes fall back to the library image, so the 50 path is the same
    // as the general imagePath.
    const auto library = QJSlice::sliceWithPath(bundles.write(QStringLiteral("library"), {{"libraryImageFile", "lib.png"}}, icons));
    EXPECT_TRUE(library->imagePath58().endsWith(QLatin1String("/Contents/Resources/lib.png")));
    EXPECT_EQ(library->imagePath50(), library->imagePath());

    // With no icon keys at all, both sizes fall back to the framework icons. Those files exist, so
    // the image loads.
    const auto plain = QJSlice::sliceWithPath(bundles.write(QStringLiteral("plain"), {}));
    EXPECT_EQ(plain->imagePath58(), framework58);
    EXPECT_EQ(plain->imagePath50(), framework50);
    EXPECT_FALSE(plain->image50().isNull());

    // A path with no bundle takes the same framework fallback.
    const auto unbundled = QJSlice::sliceWithPath(bundles.folder() + QLatin1String("/none.cairn"));
    EXPECT_EQ(unbundled->imagePath58(), framework58);
}

} // namespace
