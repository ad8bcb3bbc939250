#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

// The publishing fixtures (tests/fixtures/publish) and the file helpers the
// publishing tests share.
namespace QJPublishFixture {

inline QString fixture(const QString &name = QString())
{
    const QString folder = qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/tests/fixtures/publish");
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

inline QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Every file below the folder, relative to it, sorted.
inline QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace QJPublishFixture
