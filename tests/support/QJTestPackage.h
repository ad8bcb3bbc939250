#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds an update package in memory with libarchive's writer.
class QJTestPackage
{
public:
    enum class Format { Zip, TarGz, TarXz };
    enum class Kind { File, Folder, Link, HardLink, Fifo };

    struct Entry
    {
        QString name;
        Kind kind = Kind::File;
        QByteArray contents;
        QString target; // links
        int mode = 0644;
    };

    static QByteArray make(const QList<Entry> &entries, Format format = Format::TarGz);
    // A block bundle "<top>/Contents/Info.plist" with the identifier and build,
    // plus a marker file holding `marker`.
    static QByteArray bundle(const QString &top, const QString &identifier, const QString &build,
                             const QByteArray &marker = "new", Format format = Format::TarGz,
                             const QString &publicKey = QString());
    static QByteArray infoPlist(const QString &identifier, const QString &build, const QString &publicKey,
                                const QString &feed = QString());
};
