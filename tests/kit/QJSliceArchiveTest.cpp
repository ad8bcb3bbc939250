/*
 * Checks that a slice survives a keyed archive round trip: the archiver stores only the bundle
 * path, and decoding builds a new slice that reads the bundle again from disk. The first test
 * archives a bundle whose identifier the install queue names, looks through the property list's
 * object table, then unarchives and compares the result with the original. The second test shows
 * that an empty or null path makes decoding answer no slice. Each test registers the slice class
 * first, because the archiver and the unarchiver both take their classes from that registry.
 */
#include "QJTestBundle.h"

#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJPropertyList.h"
#include "kit/update/QJInstallQueue.h"
#include "kit/QJSlice.h"

#include <gtest/gtest.h>

namespace {

// The object goes under the key "root", and both tests decode it by that same key.
QByteArray archive(const QJArchiveClassRegistry &registry, const std::shared_ptr<QJArchivedObject> &object)
{
    QJKeyedArchiver archiver(registry);
    archiver.encodeObject(object, "root");
    return archiver.finishEncoding();
}

TEST(QJSliceArchive, KeepsThePathOnlyAndReopensTheBundle)
{
    QJArchiveClassRegistry registry;
    QJSlice::registerArchiveClass(registry);
    QJTestBundle bundles;
    const QString path = bundles.write(QStringLiteral("archived"),
                                       {{"CFBundleIdentifier", "queued"},
                                        {"templates", QVariantList{QVariantMap{{"type", "css"}, {"fileName", "a.css"}}}}},
                                       {{"a.css", "A{}"}});
    // The reader stays set until after decoding. The needsUpdate check below therefore shows that
    // decoding ignores the queue, not that it found the queue empty.
    QJInstallQueue::setReader([] { return QStringList{QStringLiteral("queued")}; });
    // Reloading first makes sliceWithPath build a new slice instead of answering one that is
    // already cached for this path.
    QJSlice::reload();
    const auto original = QJSlice::sliceWithPath(path);
    const QByteArray bytes = archive(registry, original);

    // The archive holds the path and nothing read from the bundle.
    const QVariantMap root = QJPropertyList::read(bytes).toMap();
    const QVariantList objects = root.value(QStringLiteral("$objects")).toList();
    // "$objects" is the archive's flat table of stored values. Finding the identifier there would
    // mean data read from the bundle had been copied into the archive.
    EXPECT_TRUE(objects.contains(QVariant(path)));
    EXPECT_FALSE(objects.contains(QVariant(QStringLiteral("queued"))));

    QJKeyedUnarchiver unarchiver(bytes, QJArchiveLimits::documentDefaults(), registry);
    const auto decoded = unarchiver.decodeObjectOfClass<QJSlice>("root", QJAcceptedClasses{QStringLiteral("QJSlice")});
    QJInstallQueue::setReader(nullptr);
    ASSERT_TRUE(decoded);
    // The pointers differ, yet isEqual holds, because the decoded slice reads the same identifier
    // from the bundle again.
    EXPECT_NE(decoded, original);
    EXPECT_EQ(decoded->path(), path);
    EXPECT_TRUE(decoded->hasBundle());
    EXPECT_FALSE(decoded->needsUpdate()) << "a decoded definition does not look at the install queue";
    EXPECT_EQ(decoded->cssEach(), QStringLiteral("A{}"));
    EXPECT_TRUE(decoded->isEqual(*original));
}

TEST(QJSliceArchive, AnArchiveWithoutATextPathDecodesToNone)
{
    QJArchiveClassRegistry registry;
    QJSlice::registerArchiveClass(registry);
    QJTestBundle bundles;
    // The empty string and the null string are both tried, because QString tells them apart.
    for (const QString &path : {QStringLiteral(""), QString()}) {
        QJSlice::reload();
        const auto slice = QJSlice::sliceWithPath(bundles.write(QStringLiteral("p"), {}));
        slice->setPath(path);
        QJKeyedUnarchiver unarchiver(archive(registry, slice), QJArchiveLimits::documentDefaults(), registry);
        EXPECT_FALSE(unarchiver.decodeObjectOfClass<QJSlice>("root", QJAcceptedClasses{QStringLiteral("QJSlice")}));
    }
}

} // namespace
