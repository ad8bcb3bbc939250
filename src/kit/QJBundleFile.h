#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

// Opens the files of a block bundle the one safe way. A bundle is outside input:
// it may hold links that lead out of it, FIFOs that block a reader for ever, and
// files far larger than any definition. So a file is reached from the bundle
// folder one component at a time, each opened relative to the one before and
// never through a link (the bundle folder itself may be reached through one: a
// library may link to a bundle kept elsewhere); only a regular file opens, the
// open does not block, the kind and size are taken from the open descriptor,
// and no more than the limit for its use is read.
class QJBundleFile
{
public:
    // What a file is read for; each has its own size limit, well above any real
    // bundle and far below what would slow a publish.
    enum class Use { Definition, Template, Asset };
    static qint64 limit(Use use);

    // Found: opened (open) or present (find).
    enum class Status { Found, Missing, Refused };

    // An open file, closed with the object.
    class Opened
    {
    public:
        Opened() = default;
        Opened(Opened &&other) noexcept;
        Opened &operator=(Opened &&other) noexcept;
        Opened(const Opened &) = delete;
        Opened &operator=(const Opened &) = delete;
        ~Opened();

        Status status = Status::Missing;
        // Why it was refused or could not be read, naming the bundle and the
        // file; empty otherwise.
        QString problem;
        // The bundle folder (null for a file opened by path) and the file's name.
        QString bundleFolder;
        QString file;
        int descriptor = -1;
        qint64 size = 0;

        bool isOpen() const { return status == Status::Found; }
        // The whole file, or null with `problem` set when it grew past the limit
        // or a read failed.
        QByteArray readAll(Use use);
        // Copies the whole file into the device; false with `problem` set when
        // it grew past the limit or a read or write failed.
        bool copyTo(QIODevice &device, Use use);

    private:
        using Chunk = std::function<bool(const char *bytes, qsizetype count)>;
        bool readChunks(Use use, const Chunk &chunk);
    };

    // Opens "<bundleFolder>/<relative>"; `relative` holds plain components only
    // (no "..", no leading "/"; "." and empty components are skipped).
    static Opened open(const QString &bundleFolder, const QString &relative, Use use);
    // Opens a file the caller names by path (the framework's own resources, an
    // asset already confined by its bundle): links are followed, but only a
    // regular file within the limit opens, without blocking.
    static Opened openPath(const QString &path, Use use);

    // Whether "<bundleFolder>/<relative>" exists, without opening it; Refused
    // (with *problem) when a component below the bundle folder is a link or the
    // file is no regular file.
    static Status find(const QString &bundleFolder, const QString &relative, QString *problem = nullptr);
};
