/*
 * Copies page files into the store's working folder under a chosen name, records each in the
 * name-to-URL map, finds them again by name and keeps that map in step with the page tree. A copy
 * always lands in the folder named by the store's URL, so that URL must be set before setFile or
 * addImage is called. Lookups try the map first, then the last saved container, then the opened
 * one; a fallback is answered but not put back into the map. checkIntegrity drops map entries that
 * resolve to nothing and asks the top node to clear broken images. pruneUnusedImages runs that
 * check before and after dropping names the tree no longer uses. Every call logs its arguments and
 * answer, and every refused argument goes through isGiven.
 */
#include "page/QJSandwich.h"

#include "foundation/NSString.h"
#include "foundation/NSURL.h"
#include "foundation/QJSafeName.h"
#include "host/RMUUID.h"
#include "page/QJStoreFolderLock.h"
#include "nodes/QJTopNode.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prefixes that tag each log line and each localized failure with the call that wrote it.
const char *const setFileOperation = "QJSandwich::setFile";
const char *const removeOperation = "QJSandwich::removeFileForKey";
const char *const addImageOperation = "QJSandwich::addImage";
const char *const addImageForKeyOperation = "QJSandwich::addImage(forKey)";
const char *const addCustomImageOperation = "QJSandwich::addCustomImage";
const char *const fallbackSandwichOperation = "QJSandwich::fallbackUrlForSandwich";
const char *const fallbackFilenameOperation = "QJSandwich::fallbackUrlForFilename";
const char *const urlForFilenameOperation = "QJSandwich::urlForFilename";
const char *const urlForUrlOperation = "QJSandwich::urlForUrl";
const char *const copyOperation = "QJSandwich::copy";
const char *const pruneOperation = "QJSandwich::pruneUnusedImages";
const char *const integrityOperation = "QJSandwich::checkIntegrity";

// The system's message for an errno value, decoded from the local encoding.
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// False for a missing path as well as for an unreadable one, so an empty path from a non-local URL
// also counts as unreadable.
bool isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isReadable();
}

// The file URL of a local path, its links resolved and its text standardized.
QString resolvedPath(const QUrl &url)
{
    // A non-local URL answers empty, which the callers treat as having no path.
    if (!url.isLocalFile())
        return {};
    return NSString::stringByStandardizingPath(NSString::stringByResolvingSymlinksInPath(url.toLocalFile()));
}

// stat follows links, so a link to a regular file passes; the empty path is refused before any
// system call.
bool isRegularFile(const QString &path)
{
    struct stat status{};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Owns one descriptor and closes it on every return path of the copy; a failed open (-1) is never
// closed.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Answers the error of the close, which may report a failed write.
    int close()
    {
        // Setting the descriptor to -1 keeps the destructor from closing it a second time.
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Copies a regular file to a new file; answers the error text, null on success.
// The source is opened without following a link or waiting on a FIFO, and
// checked once open, so that nothing swapped in after the first look is read.
QString copyRegularFile(const QString &source, const QString &destination)
{
    // O_NOFOLLOW makes the open fail when the last component is a link, and O_NONBLOCK keeps a
    // FIFO from blocking the open.
    FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return errnoText(errno);
    struct stat status{};
    // The type is checked on the object actually opened, not on the path looked at earlier.
    if (::fstat(in.get(), &status) != 0)
        return errnoText(errno);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    const QByteArray target = QFile::encodeName(destination);
    // O_EXCL with O_NOFOLLOW fails when anything, a link included, already lies at the
    // destination, which is why copy removes an existing file first; mode 0600 keeps the copy
    // readable by the user alone.
    FileDescriptor out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return errnoText(errno);
    int error = 0;
    char buffer[65536];
    for (;;) {
        // A read cut short by a signal is retried; zero is the end of the file and ends the loop
        // with no error.
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // Short writes are resumed: if 65536 bytes are read and 40000 written, the next write
        // starts at offset 40000 with the remaining 25536; a write interrupted by a signal is
        // simply tried again.
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = ::write(out.get(), buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0)
                done += put;
        }
        if (error != 0)
            break;
    }
    // The close is always done, but its error counts only when the read and write loop had none.
    const int closeError = out.close();
    if (error == 0)
        error = closeError;
    // A failed copy is unlinked so that no partial file stays under the name.
    if (error != 0) {
        ::unlink(target.constData());
        return errnoText(error);
    }
    return {};
}

} // namespace

// A null text gives " nil " and an empty one " empty ", so a null filename passed to
// urlForFilename logs the localized key "urlForFilename: nil filename".
bool QJSandwich::isGiven(const char *operation, const char *call, const QString &text, const char *what)
{
    if (!text.isEmpty())
        return true;
    logFailure(operation, QByteArray(call).append(text.isNull() ? " nil " : " empty ").append(what).constData());
    return false;
}

// An empty URL is always reported as nil.
bool QJSandwich::isGiven(const char *operation, const char *call, const QUrl &url, const char *what)
{
    if (!url.isEmpty())
        return true;
    logFailure(operation, QByteArray(call).append(" nil ").append(what).constData());
    return false;
}

// The map entry points at the copy in the working folder, never at the source; when the copy fails
// the map is left as it was.
void QJSandwich::setFile(const QUrl &url, const QString &name)
{
    logLine(setFileOperation, QStringLiteral("\n    url: %1\n    key: %2").arg(describe(url), describe(name)));
    if (!isGiven(setFileOperation, "setFile: forKey:", url, "url")
        || !isGiven(setFileOperation, "setFile: forKey:", name, "key"))
        return;
    // copy removes whatever file already lies under this name in the folder before copying.
    const QUrl copied = copy(url, m_url, name);
    if (copied.isEmpty())
        logFailure(setFileOperation, "setFile: forKey: nil destination");
    else
        m_files.insert(name, copied);
}

void QJSandwich::removeFileForKey(const QString &name)
{
    logLine(removeOperation, QStringLiteral("\n    key: %1").arg(describe(name)));
    if (isGiven(removeOperation, "removeFileForKey:", name, "key"))
        m_files.remove(name);
}

// Names the image with a fresh UUID and the source's extension, so two images with the same file
// name never share a key.
QString QJSandwich::addImage(const QUrl &url)
{
    logLine(addImageOperation, QStringLiteral("\n    url: %1").arg(describe(url)));
    if (!isGiven(addImageOperation, "addImage:", url, "url"))
        return {};
    const QString uid = RMUUID::UUID().UUIDString();
    if (!isGiven(addImageOperation, "addImage:", uid, "uuid"))
        return {};
    const QString name = fileNameWithURL(url, uid);
    if (!isGiven(addImageOperation, "addImage:", name, "filename"))
        return {};
    addImage(url, name);
    // The name is answered even when the copy failed; lookups then treat it as
    // missing.
    logLine(addImageOperation, QStringLiteral("return: %1").arg(name));
    return name;
}

void QJSandwich::addImage(const QUrl &url, const QString &forKey)
{
    logLine(addImageForKeyOperation, QStringLiteral("\n    url: %1\n    key: %2").arg(describe(url), describe(forKey)));
    if (!isGiven(addImageForKeyOperation, "addImage: forKey:", url, "url")
        || !isGiven(addImageForKeyOperation, "addImage: forKey:", forKey, "key"))
        return;
    // Links are resolved so that the path handed on is the real file; a non-local URL is passed as
    // it is and refused by copy as having no source.
    const QString path = resolvedPath(url);
    setFile(path.isEmpty() ? url : QUrl::fromLocalFile(path), forKey);
}

QUrl QJSandwich::addCustomImage(const QUrl &url)
{
    logLine(addCustomImageOperation, QStringLiteral("\n    url: %1").arg(describe(url)));
    if (!isGiven(addCustomImageOperation, "addCustomImage:", url, "url"))
        return {};
    const QString name = addImage(url);
    if (!isGiven(addCustomImageOperation, "addCustomImage:", name, "filename"))
        return {};
    // urlForUrl looks files up by last path component only, so a URL ending in this name finds the
    // entry again.
    const QUrl relative = NSURL::relativeURLWithName(name);
    logLine(addCustomImageOperation, QStringLiteral("return: %1").arg(describe(relative)));
    return relative;
}

// "photo.png" with uid U gives "U.png"; a one-character extension or none gives U alone.
QString QJSandwich::fileNameWithURL(const QUrl &url, const QString &uid)
{
    const QString extension = NSString::pathExtension(NSURL::lastPathComponent(url));
    if (extension.size() < 2)
        return uid;
    return uid + QLatin1Char('.') + extension;
}

// A name missing from the map logs the full map and folder listing before falling back, while an
// entry whose file is unreadable falls back without that log.
QUrl QJSandwich::urlForFilename(const QString &name)
{
    logLine(urlForFilenameOperation, QStringLiteral("\n    filename: %1").arg(describe(name)));
    if (!isGiven(urlForFilenameOperation, "urlForFilename:", name, "filename"))
        return {};
    QUrl found = m_files.value(name);
    if (found.isEmpty()) {
        logLine(urlForFilenameOperation,
                QStringLiteral("Error: No image file could be found for an image cairn.\n    url :      %1\n    "
                               "filename : %2\n    files :    %3\n    listing :  %4\n\n")
                    .arg(describe(QUrl()), name, describe(m_files), listing()));
    }
    // A non-local URL has no local path, reads as unreadable and so goes to the fallback.
    if (found.isEmpty() || !isReadableFile(found.toLocalFile()))
        found = fallbackUrlForFilename(name);
    logLine(urlForFilenameOperation, QStringLiteral("return: %1").arg(describe(found)));
    return found;
}

// Only the last path component is used, so "/any/dir/abc.png" looks up "abc.png" whatever its
// folder.
QUrl QJSandwich::urlForUrl(const QUrl &url)
{
    logLine(urlForUrlOperation, QStringLiteral("\n    url: %1").arg(describe(url)));
    if (!isGiven(urlForUrlOperation, "urlForUrl:", url, "url"))
        return {};
    const QString name = NSURL::lastPathComponent(url);
    if (!isGiven(urlForUrlOperation, "urlForUrl:", name, "filename"))
        return {};
    const QUrl found = urlForFilename(name);
    logLine(urlForUrlOperation, QStringLiteral("return: %1").arg(describe(found)));
    return found;
}

// The last saved container is tried first, and the opened one only when that finds nothing.
QUrl QJSandwich::fallbackUrlForFilename(const QString &name)
{
    logLine(fallbackFilenameOperation, QStringLiteral("Attempting to find a fallback url for filename: %1").arg(describe(name)));
    logLine(fallbackFilenameOperation, QStringLiteral("Look in the last saved sandwich"));
    QUrl found = fallbackUrlForSandwich(m_lastSandwich, name);
    if (!found.isEmpty()) {
        logLine(fallbackFilenameOperation, QStringLiteral("*** Found a fallback image in the last saved sandwich!"));
        return found;
    }
    logLine(fallbackFilenameOperation, QStringLiteral("Look in the original sandwich"));
    found = fallbackUrlForSandwich(m_originalSandwich, name);
    if (!found.isEmpty())
        logLine(fallbackFilenameOperation, QStringLiteral("*** Found a fallback image in the original sandwich!"));
    else
        logLine(fallbackFilenameOperation, QStringLiteral("Error: No fallback url."));
    return found;
}

// Each way of finding nothing is logged with its own reason: no container, no filling, no such
// name, a missing or empty path, an unreadable file.
QUrl QJSandwich::fallbackUrlForSandwich(const std::shared_ptr<RMSandwich> &sandwich, const QString &name)
{
    if (!sandwich) {
        logLine(fallbackSandwichOperation, QStringLiteral("--- No fallback url because the sandwich is nil"));
        return {};
    }
    if (!sandwich->filling()) {
        logLine(fallbackSandwichOperation,
                QStringLiteral("--- No fallback url because the sandwich has a nil files dictionary"));
        return {};
    }
    // The container's files map names to path texts, not to URLs.
    const RMSandwichFilling::Files files = sandwich->files();
    const auto entry = files.constFind(name);
    if (entry == files.cend()) {
        logLine(fallbackSandwichOperation,
                QStringLiteral("--- No fallback url because the sandwich did not contain a file named: %1").arg(describe(name)));
        return {};
    }
    const QString path = entry.value();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        logLine(fallbackSandwichOperation,
                QStringLiteral("--- No fallback url because the found path does not exist: %1").arg(describe(path)));
        return {};
    }
    if (!isReadableFile(path)) {
        logLine(fallbackSandwichOperation,
                QStringLiteral("--- No fallback url because the found path was not readable: %1").arg(path));
        return {};
    }
    // Answered where it lies: a fallback is not copied back into the working folder.
    return NSURL::fileURLWithPath(path);
}

// Keeps the source's own file name in the destination folder.
QUrl QJSandwich::copy(const QUrl &source, const QUrl &to)
{
    return copy(source, to, NSURL::lastPathComponent(source));
}

QUrl QJSandwich::copy(const QUrl &source, const QUrl &to, const QString &withName)
{
    logBanner(QStringLiteral("qjSandwich copy"));
    logLine(copyOperation, QStringLiteral("\n    source: %1\n    destination dir:%2\n    new name:%3")
                               .arg(describe(source), describe(to), describe(withName)));
    if (!isGiven(copyOperation, "copy: to: withName:", source, "source")
        || !isGiven(copyOperation, "copy: to: withName:", to, "destinationDirectory"))
        return {};
    // An empty name is refused below, with the names that lead out.
    if (withName.isNull()) {
        logFailure(copyOperation, "copy: to: withName: nil destinationName");
        return {};
    }
    // Names come from documents and clipboards: only a plain file name is joined
    // onto the folder, and never the name of the folder's lock, which would
    // leave the folder to be removed by another run.
    if (!QJSafeName::isPlainFileName(withName) || withName == QJStoreFolderLock::fileName()) {
        logFailure(copyOperation, "copy: to: withName: nil destination");
        return {};
    }
    // The source's links are resolved and it must then be a regular file; a folder or a missing
    // source is refused.
    const QString sourcePath = resolvedPath(source);
    if (!isRegularFile(sourcePath)) {
        logFailure(copyOperation, "copy: to: withName: no source");
        return {};
    }
    const QString folderPath = to.isLocalFile() ? to.toLocalFile() : QString();
    // An empty answer from resolveInside is refused with the same key as an unsafe name.
    const QString resolved = folderPath.isEmpty() ? QString() : QJSafeName::resolveInside(folderPath, withName);
    if (resolved.isEmpty()) {
        logFailure(copyOperation, "copy: to: withName: nil destination");
        return {};
    }
    const QString destinationPath = NSString::stringByStandardizingPath(resolved);
    const QUrl destination = QUrl::fromLocalFile(destinationPath);
    // Source and destination are the same file, so the file is already in place: the destination
    // is answered, though the case is logged as a failure.
    if (destinationPath == sourcePath) {
        logFailure(copyOperation, "copy: to: withName: copy identical url");
        return destination;
    }

    const QByteArray target = QFile::encodeName(destinationPath);
    struct stat status{};
    // lstat does not follow links, so a link at the destination is itself unlinked and its target
    // is left alone; a folder there is refused and not removed.
    if (::lstat(target.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            logLine(copyOperation,
                    QStringLiteral("could not copy file to %1 becuase that path points to an extant directory.\n%2")
                        .arg(describe(destination), QString()));
            return {};
        }
        logLine(copyOperation, QStringLiteral("about to remove item"));
        const int removed = ::unlink(target.constData());
        // errno is saved at once, before the log calls can change it.
        const int error = errno;
        logLine(copyOperation, QStringLiteral("finished remove item"));
        if (removed != 0) {
            logLine(copyOperation,
                    QStringLiteral("could not copy file to %1 becuase an error occured while removing existing file.\n%2")
                        .arg(describe(destination), errnoText(error)));
            return {};
        }
    }

    logLine(copyOperation, QStringLiteral("pre-copy listing: %1").arg(listingOfDir(to)));
    logLine(copyOperation, QStringLiteral("about to copy item"));
    const QString error = copyRegularFile(sourcePath, destinationPath);
    logLine(copyOperation, QStringLiteral("finished copy item"));
    if (!error.isNull()) {
        logLine(copyOperation, QStringLiteral("an error occured while copying %1 to %2\n%3")
                                   .arg(describe(QUrl::fromLocalFile(sourcePath)), describe(destination), error));
        return {};
    }
    logLine(copyOperation, QStringLiteral("post-copy listing: %1").arg(listingOfDir(to)));
    // The destination is checked once more, and a file missing after a copy that reported success
    // is refused.
    if (!QFileInfo::exists(destinationPath)) {
        logFailure(copyOperation, "copy: to: withName: copy missing");
        return {};
    }
    logLine(copyOperation, QStringLiteral("return destination: %1").arg(describe(destination)));
    return destination;
}

// Names are gathered first and removed after the loop, and removal only forgets the map entry.
// Without a top node the answer is true whenever the lookups are done, since nothing is cleared.
bool QJSandwich::checkIntegrity()
{
    logBanner(QStringLiteral("qjSandwich check integrity"));
    QStringList missing;
    for (const QString &name : m_files.keys()) {
        // urlForFilename falls back to the saved containers, so an entry whose working copy is
        // gone stays when a container still holds the file.
        const QUrl found = urlForFilename(name);
        if (found.isEmpty()) {
            logLine(integrityOperation, QStringLiteral("filename does not have a URL: %1").arg(describe(name)));
            missing.append(name);
        } else if (!isReadableFile(found.toLocalFile())) {
            logLine(integrityOperation, QStringLiteral("no file exists at url: %1").arg(describe(found)));
            missing.append(name);
        }
    }
    for (const QString &name : std::as_const(missing))
        removeFileForKey(name);

    // The answer is true only when the tree cleared no image; one cleared image gets its own
    // message, several get the count.
    const int cleared = m_topNode ? m_topNode->clearBrokenImages() : 0;
    if (cleared == 0)
        return true;
    if (cleared == 1) {
        reportFailure(integrityOperation, "checkIntegrity: image missing");
    } else {
        // The key is formatted with the count; a text without a placeholder
        // stays as it is.
        QString text = localizedString(QStringLiteral("checkIntegrity: images missing"));
        if (text.contains(QLatin1String("%d")))
            text.replace(QLatin1String("%d"), QString::number(cleared));
        logLine(integrityOperation, text);
        displayFatalLog(text);
    }
    return false;
}

// Drops map entries for names the page tree no longer lists, keeping "log.txt", which holds the
// store log; files on disk stay.
void QJSandwich::pruneUnusedImages()
{
    logBanner(QStringLiteral("qjSandwich prune"));
    if (!m_topNode) {
        logLine(pruneOperation, QStringLiteral("we don't need to prune cairns 1 files"));
        return;
    }
    // The check first removes entries with no file, so that pruning starts from names that
    // resolve.
    if (!checkIntegrity()) {
        reportFailure(pruneOperation, "prune: pre check");
        return;
    }
    const QStringList names = m_files.keys();
    if (names.isEmpty())
        return;
    if (!m_topNode) {
        reportFailure(pruneOperation, "prune: nil topNode");
        return;
    }
    // A tree holding a node that cannot list its images answers none: nothing
    // is pruned, since that node's images would be dropped.
    const std::optional<QStringList> images = m_topNode->images();
    if (!images) {
        reportFailure(pruneOperation, "prune: nil images");
        return;
    }
    // An empty image list prunes nothing instead of dropping every file.
    if (images->isEmpty())
        return;
    for (const QString &name : names) {
        if (images->contains(name) || name == QLatin1String("log.txt"))
            continue;
        removeFileForKey(name);
        logLine(pruneOperation, QStringLiteral("Image was pruned: '%1'").arg(name));
    }
    // The check runs again on what remains after pruning.
    if (!checkIntegrity())
        reportFailure(pruneOperation, "prune: pre check");
}
