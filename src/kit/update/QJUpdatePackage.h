#pragma once

#include <QString>

// Unpacks an update package (zip, tar.gz or tar.xz) into a staging folder.
// The package must hold exactly one top folder; absolute names, "..", hard
// links, devices, FIFOs, sockets and symbolic links leading out of the top
// folder are refused, and modes lose setuid, setgid, sticky and group or other
// write. Entry count and unpacked size are capped.
class QJUpdatePackage
{
public:
    struct Limits
    {
        int maxEntries = 20000;
        qint64 maxUnpackedBytes = qint64(1) << 30;
    };

    // The unpacked top folder inside `stagingFolder`; null with *error set
    // when the package is refused (what was written stays in the staging
    // folder for its owner to remove).
    static QString unpack(const uchar *data, qint64 size, const QString &stagingFolder, const Limits &limits,
                          QString *error);
};
