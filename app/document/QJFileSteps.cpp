/*
 * Carries out each file step with the real system call. Every method first asks beginStep() with
 * its kind and path, and a refused step returns false or -1 without touching the disk. Calls that
 * can be interrupted by a signal are retried: the file creation and every chunk of a write. A
 * descriptor passed to close() is released even when the step is refused.
 */
#include "document/QJFileSteps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    // Converts to the local 8-bit file-name encoding that the system calls expect; the temporary
    // must outlive the constData() pointer, which it does within each full expression below.
    return QFile::encodeName(path);
}

} // namespace

// The default allows every step; a test subclass overrides only this to count, fail or stop steps.
bool QJFileSteps::beginStep(Step, const QString &)
{
    return true;
}

bool QJFileSteps::makeFolder(const QString &path)
{
    if (!beginStep(Step::MakeFolder, path))
        return false;
    return ::mkdir(encoded(path).constData(), 0755) == 0;
}

int QJFileSteps::createFile(const QString &path)
{
    if (!beginStep(Step::CreateFile, path))
        return -1;
    int fd;
    do {
        // O_CREAT with O_EXCL fails with EEXIST when anything is at the path, even a dangling
        // link. An EINTR from a signal retries the open, while any other error ends it with errno
        // kept.
        fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool QJFileSteps::write(int fd, const QByteArray &bytes, const QString &path)
{
    if (!beginStep(Step::Write, path))
        return false;
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // A short write only advances the cursor: for 10 bytes, a write of 4 leaves 6 for the next
        // pass. Empty bytes skip the loop and return true without a system call.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool QJFileSteps::sync(int fd, const QString &path)
{
    if (!beginStep(Step::Sync, path))
        return false;
    return ::fsync(fd) == 0;
}

bool QJFileSteps::close(int fd, const QString &path)
{
    if (!beginStep(Step::Close, path)) {
        // The descriptor is still released: a failed step must not leak it.
        const int saved = errno;
        ::close(fd);
        // Restores errno from the refusal, which ::close might otherwise have overwritten.
        errno = saved;
        return false;
    }
    return ::close(fd) == 0;
}

int QJFileSteps::openFolder(const QString &path)
{
    if (!beginStep(Step::OpenFolder, path))
        return -1;
    return ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool QJFileSteps::exchange(const QString &first, const QString &second)
{
    if (!beginStep(Step::Exchange, first))
        return false;
    // Both entries must exist; the step is reported under the first path only.
    return ::renameat2(AT_FDCWD, encoded(first).constData(), AT_FDCWD, encoded(second).constData(),
                       RENAME_EXCHANGE) == 0;
}

bool QJFileSteps::rename(const QString &from, const QString &to)
{
    if (!beginStep(Step::Rename, from))
        return false;
    // Replaces an existing target in one rename; the step is reported under the source path.
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

bool QJFileSteps::removeFile(const QString &path)
{
    if (!beginStep(Step::RemoveFile, path))
        return false;
    return ::unlink(encoded(path).constData()) == 0;
}

bool QJFileSteps::removeFolder(const QString &path)
{
    if (!beginStep(Step::RemoveFolder, path))
        return false;
    return ::rmdir(encoded(path).constData()) == 0;
}

QString QJFileSteps::stepName(Step step)
{
    switch (step) {
    case Step::MakeFolder: return QStringLiteral("mkdir");
    case Step::CreateFile: return QStringLiteral("create");
    case Step::Write: return QStringLiteral("write");
    case Step::Sync: return QStringLiteral("fsync");
    case Step::Close: return QStringLiteral("close");
    case Step::OpenFolder: return QStringLiteral("open folder");
    case Step::Exchange: return QStringLiteral("exchange");
    case Step::Rename: return QStringLiteral("rename");
    case Step::RemoveFile: return QStringLiteral("unlink");
    case Step::RemoveFolder: return QStringLiteral("rmdir");
    }
    // Reached only for a value outside the enumerators; the name is then empty.
    return QString();
}
