/*
 * Opens files inside a bundle folder with POSIX calls, so that open and find follow no link below
 * the bundle folder and each file is checked before it is read. walk splits the relative name and
 * opens each folder with openat and O_NOFOLLOW from the previous folder's descriptor. open and
 * find then deal with the last component, and admit accepts only a regular file within the size
 * limit for its use. classifyFailure sorts failures into Missing or Refused, and an Opened owns
 * the descriptor admit gave it and reads through readChunks, which applies the limit again to the
 * bytes read.
 */
#include "kit/QJBundleFile.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor closed with the object.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        // reset closes the descriptor held until now, so assigning over a live one does not leak
        // it.
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ~Descriptor() { reset(); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    // This hands the descriptor to a new owner without closing it, leaving -1 behind.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

const char *useName(QJBundleFile::Use use)
{
    switch (use) {
    case QJBundleFile::Use::Definition:
        return "definition";
    case QJBundleFile::Use::Template:
        return "template";
    case QJBundleFile::Use::Asset:
        return "asset";
    }
    return "";
}

QString refusal(const QString &bundleFolder, const QString &file, const QString &reason)
{
    // A null folder marks a file opened by full path through openPath.
    if (bundleFolder.isNull())
        return QStringLiteral("refused \"%1\": %2").arg(file, reason);
    return QStringLiteral("refused \"%1\" in the block bundle %2: %3").arg(file, bundleFolder, reason);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a regular file");
    return QStringLiteral("it is no regular file");
}

// Why opening `name` in `folder` failed, with errno as the open left it.
QJBundleFile::Status classifyFailure(int folder, const QByteArray &name, int openError, QString *reason)
{
    struct stat status = {};
    // ENOENT, or an entry that cannot be stat'ed, counts as missing. AT_SYMLINK_NOFOLLOW looks at
    // the entry itself, so a link is seen as a link whatever error the open gave.
    if (openError == ENOENT || ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return QJBundleFile::Status::Missing;
    if (S_ISLNK(status.st_mode))
        *reason = QStringLiteral("\"%1\" is a link, and nothing in a block bundle may lead through one")
                      .arg(QFile::decodeName(name));
    else if (openError == ENOTDIR)
        return QJBundleFile::Status::Missing; // a file where a folder would be: the path names nothing
    else
        *reason = QStringLiteral("\"%1\" cannot be opened: %2").arg(QFile::decodeName(name), systemError(openError));
    return QJBundleFile::Status::Refused;
}

// The plain components of a relative name; empty with *reason set when one
// leads up or the name is absolute.
QList<QByteArray> componentsOf(const QString &relative, QString *reason)
{
    // An embedded NUL is refused before splitting, because the byte name passed to the POSIX calls
    // would be cut short at it.
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0))) {
        *reason = QStringLiteral("the name is not relative to the bundle");
        return {};
    }
    QList<QByteArray> components;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            *reason = QStringLiteral("the name leads up out of its folder");
            return {};
        }
        // encodeName turns the text into the file system's byte encoding for the POSIX calls.
        components << QFile::encodeName(part);
    }
    // For example, "./" leaves only ".", so there are no components and this reason is set.
    if (components.isEmpty())
        *reason = QStringLiteral("the name names no file");
    return components;
}

struct Walk
{
    QJBundleFile::Status status = QJBundleFile::Status::Missing;
    QString reason;
    Descriptor folder; // the folder that holds the last component
    QByteArray last;
};

// Opens the bundle folder (through a link if it is one) and each folder below
// it without following links, up to the folder of the last component.
Walk walk(const QString &bundleFolder, const QString &relative)
{
    Walk result;
    // componentsOf sets a reason whenever it answers empty, so an empty list is always a refusal.
    QList<QByteArray> components = componentsOf(relative, &result.reason);
    if (components.isEmpty()) {
        result.status = QJBundleFile::Status::Refused;
        return result;
    }
    result.last = components.takeLast();
    result.folder.reset(
        ::open(QFile::encodeName(bundleFolder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (result.folder.get() < 0)
        return result;
    for (const QByteArray &component : components) {
        const int next = ::openat(result.folder.get(), component.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (next < 0) {
            // errno is passed at once, before any other call can change it.
            result.status = classifyFailure(result.folder.get(), component, errno, &result.reason);
            return result;
        }
        result.folder.reset(next);
    }
    // Found here means only that the folders exist, and the last component has not been looked at
    // yet.
    result.status = QJBundleFile::Status::Found;
    return result;
}

// Takes an open descriptor only when it is a regular file within the limit.
void admit(QJBundleFile::Opened &opened, Descriptor descriptor, QJBundleFile::Use use, QString *reason)
{
    struct stat status = {};
    if (::fstat(descriptor.get(), &status) != 0) {
        *reason = QStringLiteral("it cannot be read: %1").arg(systemError(errno));
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        *reason = kindOf(status.st_mode);
        return;
    }
    if (status.st_size > QJBundleFile::limit(use)) {
        *reason = QStringLiteral("it has %1 bytes, more than the %2 bytes a %3 file may have")
                      .arg(qint64(status.st_size))
                      .arg(QJBundleFile::limit(use))
                      .arg(QLatin1String(useName(use)));
        return;
    }
    opened.status = QJBundleFile::Status::Found;
    opened.size = status.st_size;
    // Ownership passes to `opened` only on success, and on each early return the Descriptor
    // parameter closes the file.
    opened.descriptor = descriptor.release();
}

// O_NONBLOCK keeps the opening of a FIFO from waiting for a writer, so that admit can reject it.
// O_NOCTTY keeps a terminal device from becoming the controlling terminal.
constexpr int openFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

qint64 QJBundleFile::limit(Use use)
{
    // A real definition or template has a few kilobytes, a real asset a few
    // megabytes; a definition of this size already takes a second to read.
    constexpr qint64 mebibyte = 1024 * 1024;
    switch (use) {
    case Use::Definition:
    case Use::Template:
        return 16 * mebibyte;
    case Use::Asset:
        return 512 * mebibyte;
    }
    // This is reached only for a value outside the enum, and a limit of 0 refuses any non-empty
    // file.
    return 0;
}

// The source's descriptor becomes -1, so only the new object closes it.
QJBundleFile::Opened::Opened(Opened &&other) noexcept
    : status(other.status), problem(std::move(other.problem)), bundleFolder(std::move(other.bundleFolder)),
      file(std::move(other.file)), descriptor(std::exchange(other.descriptor, -1)), size(other.size)
{
}

QJBundleFile::Opened &QJBundleFile::Opened::operator=(Opened &&other) noexcept
{
    // The old descriptor is wrapped so that it closes when this function returns.
    Descriptor closing(descriptor); // the one held until now
    status = other.status;
    problem = std::move(other.problem);
    bundleFolder = std::move(other.bundleFolder);
    file = std::move(other.file);
    descriptor = std::exchange(other.descriptor, -1);
    size = other.size;
    return *this;
}

QJBundleFile::Opened::~Opened()
{
    // The temporary Descriptor closes the held descriptor, if there is one.
    Descriptor closing(descriptor);
}

bool QJBundleFile::Opened::readChunks(Use use, const Chunk &chunk)
{
    if (!isOpen())
        return false;
    // The size from fstat is a hint: the file may change while it is read, so
    // the limit holds for what is read, not for what was announced.
    qint64 total = 0;
    // The buffer lives on the stack, so each chunk passed to the callback is valid only during
    // that call.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A read cut short by a signal is retried.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            problem = refusal(bundleFolder, file, QStringLiteral("reading failed: %1").arg(systemError(errno)));
            return false;
        }
        if (count == 0)
            return true;
        total += count;
        // For example, an asset that grows to 512 MiB plus one byte fails on the chunk that
        // crosses the limit, before that chunk is passed on.
        if (total > limit(use)) {
            problem = refusal(bundleFolder, file,
                              QStringLiteral("it grew past the %1 bytes a %2 file may have")
                                  .arg(limit(use))
                                  .arg(QLatin1String(useName(use))));
            return false;
        }
        // A callback that answers false stops the reading, and it sets problem itself when one is
        // needed, as copyTo does.
        if (!chunk(buffer, qsizetype(count)))
            return false;
    }
}

QByteArray QJBundleFile::Opened::readAll(Use use)
{
    QByteArray bytes;
    // Reserving the announced size avoids regrowth, though the bytes actually read may differ from
    // it.
    bytes.reserve(qsizetype(size));
    const bool read = readChunks(use, [&](const char *chunk, qsizetype count) {
        bytes.append(chunk, count);
        return true;
    });
    if (!read)
        return QByteArray();
    // An empty file reads as empty bytes, never as null.
    return bytes.isNull() ? QByteArray("") : bytes;
}

bool QJBundleFile::Opened::copyTo(QIODevice &device, Use use)
{
    return readChunks(use, [&](const char *chunk, qsizetype count) {
        // A short write counts as a failure and records the device's error text.
        if (device.write(chunk, count) == count)
            return true;
        problem = refusal(bundleFolder, file, QStringLiteral("writing the copy failed: %1").arg(device.errorString()));
        return false;
    });
}

QJBundleFile::Opened QJBundleFile::open(const QString &bundleFolder, const QString &relative, Use use)
{
    Opened opened;
    opened.bundleFolder = bundleFolder;
    opened.file = relative;
    Walk found = walk(bundleFolder, relative);
    QString reason = found.reason;
    if (found.status == Status::Found) {
        // O_NOFOLLOW refuses a link as the last component too.
        Descriptor file(::openat(found.folder.get(), found.last.constData(), openFlags | O_NOFOLLOW));
        if (file.get() < 0)
            found.status = classifyFailure(found.folder.get(), found.last, errno, &reason);
        else
            admit(opened, std::move(file), use, &reason);
        // The open succeeded but admit refused the file, so the descriptor is already closed and
        // reason holds admit's text.
        if (!opened.isOpen() && found.status == Status::Found)
            found.status = Status::Refused;
    }
    // Missing carries no problem text, and only Refused does.
    opened.status = found.status;
    if (found.status == Status::Refused)
        opened.problem = refusal(bundleFolder, relative, reason);
    return opened;
}

QJBundleFile::Opened QJBundleFile::openPath(const QString &path, Use use)
{
    Opened opened;
    opened.file = path;
    // Unlike open, openPath takes a full path and follows any links in it.
    Descriptor file(::open(QFile::encodeName(path).constData(), openFlags));
    if (file.get() < 0) {
        const int error = errno;
        // Only ENOENT counts as missing here, and ENOTDIR or any other error is a refusal.
        opened.status = error == ENOENT ? Status::Missing : Status::Refused;
        if (opened.status == Status::Refused)
            opened.problem = refusal(QString(), path, QStringLiteral("it cannot be opened: %1").arg(systemError(error)));
        return opened;
    }
    QString reason;
    admit(opened, std::move(file), use, &reason);
    if (!opened.isOpen()) {
        opened.status = Status::Refused;
        opened.problem = refusal(QString(), path, reason);
    }
    return opened;
}

QJBundleFile::Status QJBundleFile::find(const QString &bundleFolder, const QString &relative, QString *problem)
{
    Walk found = walk(bundleFolder, relative);
    QString reason = found.reason;
    if (found.status == Status::Found) {
        struct stat status = {};
        // find looks at the entry without opening it, so it never reads a file or blocks on a
        // FIFO.
        if (::fstatat(found.folder.get(), found.last.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            found.status = Status::Missing;
        } else if (S_ISLNK(status.st_mode)) {
            // ELOOP is passed so that classifyFailure takes the link branch after its own fstatat.
            found.status = classifyFailure(found.folder.get(), found.last, ELOOP, &reason);
        } else if (!S_ISREG(status.st_mode)) {
            found.status = Status::Refused;
            reason = kindOf(status.st_mode);
        }
    }
    // problem may be null, and then the status alone is the answer.
    if (found.status == Status::Refused && problem)
        *problem = refusal(bundleFolder, relative, reason);
    return found.status;
}
