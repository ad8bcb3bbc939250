#include "document/QJDocumentWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 copyChunk = 1 << 20;

// What is at a path, links not followed: 0 for nothing.
mode_t kindAt(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

QString newSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

QJDocumentWriter::QJDocumentWriter(const QString &documentPath)
    : m_path(QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath())),
      m_steps(std::make_shared<QJFileSteps>())
{
    const QFileInfo info(m_path);
    m_parent = info.absolutePath();
    m_name = info.fileName();
}

QJDocumentWriter::~QJDocumentWriter()
{
    unlock();
}

QString QJDocumentWriter::lockPath(const QString &documentPath)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

QString QJDocumentWriter::shownPath(const QString &path) const
{
    // The new copy's folder is a hidden name of the writer's own; a file in
    // it is named as the document's file it becomes.
    const QString copy = m_parent + QStringLiteral("/.") + m_name + QStringLiteral(".saving-");
    if (!path.startsWith(copy))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'), copy.size());
    const QString document = QStringLiteral("the new copy of ") + m_path;
    return slash < 0 ? document : path.mid(slash + 1) + QStringLiteral(" in ") + document;
}

bool QJDocumentWriter::fail(const QString &what, const QString &path)
{
    const int error = errno;
    m_error = QStringLiteral("cannot %1 %2: %3").arg(what, shownPath(path), QString::fromLocal8Bit(std::strerror(error)));
    errno = error;
    return false;
}

bool QJDocumentWriter::lock()
{
    if (m_lockFd >= 0)
        return true;
    const QString path = lockPath(m_path);
    const QByteArray encoded = QFile::encodeName(path);
    // The lock is the open descriptor's, so a file that a crashed run left
    // behind never blocks. A save ends by removing the file: a run that
    // opened it just before then holds a lock on a removed file, and tries
    // again on the file now at the path.
    for (int attempt = 0; attempt < 8; ++attempt) {
        m_lockFd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_lockFd < 0)
            return fail(QStringLiteral("open the lock file"), path);
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            fail(QStringLiteral("lock"), path);
            if (busy)
                m_error = QStringLiteral("another save of %1 is under way").arg(m_path);
            ::close(m_lockFd);
            m_lockFd = -1;
            return false;
        }
        struct stat held;
        struct stat atPath;
        if (::fstat(m_lockFd, &held) == 0 && ::lstat(encoded.constData(), &atPath) == 0
            && held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino)
            return true;
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_error = QStringLiteral("cannot lock %1: it keeps being replaced").arg(path);
    return false;
}

void QJDocumentWriter::unlock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held, so no other run can take the lock on this
    // file once it is gone from the path; closing the descriptor releases it.
    ::unlink(QFile::encodeName(lockPath(m_path)).constData());
    ::close(m_lockFd);
    m_lockFd = -1;
}

QStringList QJDocumentWriter::siblings(const QString &kind) const
{
    const QString prefix = QLatin1Char('.') + m_name + QLatin1Char('.') + kind + QLatin1Char('-');
    QStringList found;
    const QStringList names =
        QDir(m_parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.startsWith(prefix))
            found << m_parent + QLatin1Char('/') + name;
    }
    return found;
}

bool QJDocumentWriter::restore()
{
    m_error.clear();
    if (kindAt(m_path) != 0)
        return true;
    // Only putting a copy back changes the disk; with none there is nothing
    // to lock, and no lock file is made beside a document that is not there.
    if (wholeSiblings().isEmpty()) {
        m_error = QStringLiteral("no document at %1").arg(m_path);
        return false;
    }
    if (!lock())
        return false;
    const bool restored = restoreLocked();
    unlock();
    return restored && kindAt(m_path) != 0;
}

QStringList QJDocumentWriter::wholeSiblings() const
{
    // A new copy with its index was fsynced whole before anything was swapped,
    // so it is the newest whole document; an old copy set aside comes next.
    QStringList whole;
    for (const QString &candidate : siblings(QStringLiteral("saving")) + siblings(QStringLiteral("old"))) {
        if (kindAt(candidate) == S_IFDIR && kindAt(candidate + QLatin1Char('/') + indexFileName()) == S_IFREG)
            whole << candidate;
    }
    return whole;
}

bool QJDocumentWriter::restoreLocked()
{
    if (kindAt(m_path) != 0)
        return true;
    const QStringList whole = wholeSiblings();
    if (whole.isEmpty()) {
        m_error = QStringLiteral("no document at %1").arg(m_path);
        return true;
    }
    if (!m_steps->rename(whole.first(), m_path))
        return fail(QStringLiteral("restore the document from"), whole.first());
    return syncFolder(m_parent);
}

void QJDocumentWriter::removeLeftovers()
{
    const QStringList leftovers = siblings(QStringLiteral("saving")) + siblings(QStringLiteral("old"));
    for (const QString &leftover : leftovers)
        removeTree(leftover);
}

bool QJDocumentWriter::save(const Contents &contents)
{
    m_error.clear();
    if (kindAt(m_path) == S_IFLNK) {
        m_error = QStringLiteral("%1 is a symbolic link, not a document folder").arg(m_path);
        return false;
    }
    if (!lock())
        return false;
    if (!restoreLocked()) {
        unlock();
        return false;
    }
    m_error.clear();
    removeLeftovers();

    const QString newCopy = m_parent + QStringLiteral("/.") + m_name + QStringLiteral(".saving-") + newSuffix();
    bool written = m_steps->makeFolder(newCopy) || fail(QStringLiteral("create"), newCopy);
    QStringList madeFolders;
    for (const auto &[relative, container] : contents.containers) {
        if (!written)
            break;
        const QStringList components = relative.split(QLatin1Char('/'));
        QString folder = newCopy;
        for (qsizetype i = 0; written && i < components.size(); ++i) {
            if (!QJContainerDescription::isPlainName(components[i])) {
                m_error = QStringLiteral("a container folder '%1' is no plain relative path").arg(relative);
                written = false;
                break;
            }
            folder += QLatin1Char('/') + components[i];
            if (i + 1 == components.size())
                written = writeContainer(folder, container, 0);
            else if (kindAt(folder) == 0) {
                written = m_steps->makeFolder(folder) || fail(QStringLiteral("create"), folder);
                madeFolders << folder;
            }
        }
    }
    // Inner folders first, then the index, then the copy itself and its parent.
    for (auto it = madeFolders.crbegin(); written && it != madeFolders.crend(); ++it)
        written = syncFolder(*it);
    written = written && writeFile(newCopy + QLatin1Char('/') + indexFileName(), contents.index)
        && syncFolder(newCopy) && syncFolder(m_parent);
    bool saved = false;
    if (written) {
        saved = swapIn(newCopy);
    } else {
        const QString error = m_error;
        removeTree(newCopy);
        m_error = error;
    }
    unlock();
    return saved;
}

bool QJDocumentWriter::writeContainer(const QString &folder, const QJContainerDescription &container, int depth)
{
    if (depth > QJContainerDescription::maximumNesting) {
        m_error = QStringLiteral("sub-containers nest deeper than %1 levels").arg(QJContainerDescription::maximumNesting);
        return false;
    }
    if (!m_steps->makeFolder(folder))
        return fail(QStringLiteral("create"), folder);
    if (!writeFile(folder + QLatin1Char('/') + fillingFileName(), container.filling))
        return false;
    if (!container.files.isEmpty()) {
        const QString filesFolder = folder + QStringLiteral("/files");
        if (!m_steps->makeFolder(filesFolder))
            return fail(QStringLiteral("create"), filesFolder);
        for (auto it = container.files.cbegin(); it != container.files.cend(); ++it) {
            if (!QJContainerDescription::isPlainName(it.key())) {
                m_error = QStringLiteral("a file name '%1' is no plain file name").arg(it.key());
                return false;
            }
            if (!copyFile(it.value(), filesFolder + QLatin1Char('/') + it.key()))
                return false;
        }
        if (!syncFolder(filesFolder))
            return false;
    }
    if (!container.subsandwiches.empty()) {
        const QString subsFolder = folder + QStringLiteral("/subsandwiches");
        if (!m_steps->makeFolder(subsFolder))
            return fail(QStringLiteral("create"), subsFolder);
        for (const QJContainerDescription &sub : container.subsandwiches) {
            if (!QJContainerDescription::isPlainName(sub.name)) {
                m_error = QStringLiteral("a sub-container name '%1' is no plain file name").arg(sub.name);
                return false;
            }
            if (!writeContainer(subsFolder + QLatin1Char('/') + sub.name, sub, depth + 1))
                return false;
        }
        if (!syncFolder(subsFolder))
            return false;
    }
    return syncFolder(folder);
}

bool QJDocumentWriter::writeFile(const QString &path, const QByteArray &bytes)
{
    const int fd = m_steps->createFile(path);
    if (fd < 0)
        return fail(QStringLiteral("create"), path);
    if (!m_steps->write(fd, bytes, path) || !m_steps->sync(fd, path)) {
        fail(QStringLiteral("write"), path);
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return m_steps->close(fd, path) || fail(QStringLiteral("close"), path);
}

bool QJDocumentWriter::copyFile(const QString &source, const QString &path)
{
    // Sources are the store's saved files and the opened document's files, both
    // checked by their readers; a link or a special file is still refused here,
    // since reading a FIFO would never end.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return fail(QStringLiteral("read"), source);
    struct stat status;
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        m_error = QStringLiteral("cannot read %1: not a regular file").arg(source);
        return false;
    }
    const int out = m_steps->createFile(path);
    if (out < 0) {
        fail(QStringLiteral("create"), path);
        ::close(in);
        return false;
    }
    // A buffer no larger than the file (and one byte, to see its end in one
    // read): most files are small, and setting up a large buffer for each one
    // costs more than copying it.
    QByteArray chunk(qBound(qint64(1), qint64(status.st_size) + 1, copyChunk), Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = fail(QStringLiteral("read"), source);
            break;
        }
        if (got == 0)
            break;
        if (!m_steps->write(out, QByteArray::fromRawData(chunk.constData(), got), path)) {
            ok = fail(QStringLiteral("write"), path);
            break;
        }
    }
    ::close(in);
    ok = ok && (m_steps->sync(out, path) || fail(QStringLiteral("write"), path));
    if (!ok) {
        ::close(out);
        return false;
    }
    return m_steps->close(out, path) || fail(QStringLiteral("close"), path);
}

bool QJDocumentWriter::syncFolder(const QString &path)
{
    const int fd = m_steps->openFolder(path);
    if (fd < 0)
        return fail(QStringLiteral("open"), path);
    if (!m_steps->sync(fd, path)) {
        fail(QStringLiteral("sync"), path);
        ::close(fd);
        return false;
    }
    return m_steps->close(fd, path) || fail(QStringLiteral("close"), path);
}

bool QJDocumentWriter::swapIn(const QString &newCopy)
{
    if (kindAt(m_path) == 0) {
        if (!m_steps->rename(newCopy, m_path)) {
            fail(QStringLiteral("move the new copy to"), m_path);
            const QString error = m_error;
            removeTree(newCopy);
            m_error = error;
            return false;
        }
        // The document is in place; a parent that cannot be synced now is
        // synced by the next save.
        syncFolder(m_parent);
        m_error.clear();
        return true;
    }
    if (m_steps->exchange(newCopy, m_path)) {
        // The sibling now holds the old document. Once the swap is on disk the
        // save has succeeded; an old copy that cannot be removed is a leftover
        // the next save removes.
        syncFolder(m_parent);
        removeTree(newCopy);
        syncFolder(m_parent);
        m_error.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        fail(QStringLiteral("swap in the new copy of"), m_path);
        const QString error = m_error;
        removeTree(newCopy);
        m_error = error;
        return false;
    }
    const QString oldCopy = m_parent + QStringLiteral("/.") + m_name + QStringLiteral(".old-") + newSuffix();
    if (!m_steps->rename(m_path, oldCopy)) {
        fail(QStringLiteral("set aside"), m_path);
        const QString error = m_error;
        removeTree(newCopy);
        m_error = error;
        return false;
    }
    if (!m_steps->rename(newCopy, m_path)) {
        fail(QStringLiteral("move the new copy to"), m_path);
        // Put the old document back; should that fail too, the next open
        // restores a whole sibling.
        m_steps->rename(oldCopy, m_path);
        return false;
    }
    syncFolder(m_parent);
    removeTree(oldCopy);
    syncFolder(m_parent);
    m_error.clear();
    return true;
}

bool QJDocumentWriter::removeTree(const QString &path)
{
    const mode_t kind = kindAt(path);
    if (kind == 0)
        return true;
    if (kind != S_IFDIR)
        return m_steps->removeFile(path) || fail(QStringLiteral("remove"), path);
    // Without its index a partly removed copy never counts as whole.
    const QString index = path + QLatin1Char('/') + indexFileName();
    if (kindAt(index) != 0 && !m_steps->removeFile(index))
        return fail(QStringLiteral("remove"), index);
    bool removed = true;
    const QStringList names =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        removed = removeTree(path + QLatin1Char('/') + name) && removed;
    return removed && (m_steps->removeFolder(path) || fail(QStringLiteral("remove"), path));
}
