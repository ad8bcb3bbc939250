#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// What the hostile-input tests put in place of a file or folder of a bundle or
// a document: a link to somewhere else, or a FIFO that would hang a reader.
// Each says whether it could. A link's target is written as given: a
// relative one is read from the link's own folder.

inline bool replaceWithLink(const QString &path, const QString &target)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

inline bool replaceWithFifo(const QString &path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}
