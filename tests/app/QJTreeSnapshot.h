#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

// Everything under a folder, links not followed: each relative path with its
// kind and, for a regular file, its bytes. Two snapshots are equal exactly when
// the trees hold the same entries with the same content. A FIFO is never opened.
class QJTreeSnapshot
{
public:
    static QMap<QString, QByteArray> take(const QString &root)
    {
        QMap<QString, QByteArray> entries;
        walk(root, QString(), entries, 0);
        return entries;
    }

    // The entries' paths, one a line, for failure messages.
    static QString listing(const QMap<QString, QByteArray> &snapshot)
    {
        return snapshot.keys().join(QLatin1Char('\n'));
    }

    // Copies a tree of folders and regular files (a saved document) to a new
    // place; false when anything else is in it or a copy fails.
    static bool copy(const QString &from, const QString &to)
    {
        if (!QDir().mkpath(to))
            return false;
        const QStringList names =
            QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString source = from + QLatin1Char('/') + name;
            const QString target = to + QLatin1Char('/') + name;
            struct stat status = {};
            if (::lstat(QFile::encodeName(source).constData(), &status) != 0)
                return false;
            if (S_ISDIR(status.st_mode)) {
                if (!copy(source, target))
                    return false;
            } else if (!S_ISREG(status.st_mode) || !QFile::copy(source, target)) {
                return false;
            }
        }
        return true;
    }

private:
    static void walk(const QString &root, const QString &relative, QMap<QString, QByteArray> &entries, int depth)
    {
        const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
            const QString absolute = root + QLatin1Char('/') + path;
            struct stat status = {};
            if (::lstat(QFile::encodeName(absolute).constData(), &status) != 0) {
                entries.insert(path, "<gone>");
            } else if (S_ISDIR(status.st_mode)) {
                entries.insert(path + QLatin1Char('/'), "<folder>");
                // Deep enough for any document; a runaway tree shows as cut off.
                if (depth < 64)
                    walk(root, path, entries, depth + 1);
            } else if (S_ISREG(status.st_mode)) {
                QFile file(absolute);
                entries.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
            } else if (S_ISLNK(status.st_mode)) {
                char target[4096];
                const ssize_t size = ::readlink(QFile::encodeName(absolute).constData(), target, sizeof target);
                entries.insert(path, "<link> " + QByteArray(target, size < 0 ? 0 : qsizetype(size)));
            } else {
                entries.insert(path, "<special>");
            }
        }
    }
};
