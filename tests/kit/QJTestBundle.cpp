/*
 * Builds block bundles on disk for tests. write serialises a definition dictionary through
 * QJPropertyList and passes the bytes to writeRaw. writeRaw lays out <name>.cairn with
 * Contents/Info.plist and each resource under Contents/Resources. writeFile makes each parent
 * folder and truncates existing files.
 */
#include "QJTestBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

void QJTestBundle::writeFile(const QString &path, const QByteArray &bytes)
{
    // Making the parent folder lets resource names carry sub-folders, e.g. "img/a.png" lands in
    // Contents/Resources/img.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT here returns only from writeFile, so the caller goes on to its next file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString QJTestBundle::writeRaw(const QString &name, const QByteArray &infoBytes, const Files &resources) const
{
    const QString bundle = folder() + QLatin1Char('/') + name + QLatin1String(".cairn");
    QDir().mkpath(bundle + QLatin1String("/Contents/Resources"));
    // Null bytes skip Info.plist and give a bundle without a definition, while empty non-null
    // bytes still write an empty file.
    if (!infoBytes.isNull())
        writeFile(bundle + QLatin1String("/Contents/Info.plist"), infoBytes);
    for (auto it = resources.cbegin(); it != resources.cend(); ++it)
        writeFile(bundle + QLatin1String("/Contents/Resources/") + it.key(), it.value());
    return bundle;
}

QString QJTestBundle::write(const QString &name, const QVariantMap &info, const Files &resources,
                            QJPropertyList::Format format) const
{
    QString error;
    const QByteArray bytes = QJPropertyList::write(info, format, &error);
    // A failed serialisation is recorded as a test failure without stopping, and writeRaw still
    // runs with whatever bytes came back.
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return writeRaw(name, bytes, resources);
}
