/*
 * Reads a site document folder into its index and container descriptions, using lstat on every
 * path so that links, FIFOs and devices are refused rather than followed. read calls readIndex
 * first, then calls readContainer for each page folder and each recovery folder. readContainer
 * walks the relative path one component at a time and hands the final folder to
 * readContainerFolder, which recurses through subsandwiches with a depth count and a shown path
 * used in messages. The first failure stops the read with its message set, and pages read before
 * it stay in m_pages.
 */
#include "document/QJDocumentReader.h"

#include "document/QJDocumentWriter.h"
#include "document/QJXmlPropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports S_IFLNK rather than its target's kind; any failure, a missing path
// included, gives 0, which kindName calls "nothing".
mode_t kindAt(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

QString kindName(mode_t kind)
{
    switch (kind) {
    case 0: return QStringLiteral("nothing");
    case S_IFLNK: return QStringLiteral("a symbolic link");
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFIFO: return QStringLiteral("a FIFO");
    case S_IFREG: return QStringLiteral("a file");
    default: return QStringLiteral("a special file");
    }
}

// The bytes of a regular file, read without following a link and without
// waiting on a FIFO that appeared since it was checked.
bool readRegularFile(const QString &path, qint64 limit, QByteArray *bytes, QString *error)
{
    // O_NOFOLLOW makes open fail on a link in the last component, and O_NONBLOCK keeps open from
    // waiting on a FIFO swapped in after kindAt checked the path.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat status;
    // Kind and size are checked again on the open descriptor, since the path may have changed
    // between the caller's kindAt check and this open.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(fd);
        *error = QStringLiteral("%1 is no regular file of at most %2 bytes").arg(path).arg(limit);
        return false;
    }
    QFile file;
    // AutoCloseHandle gives the descriptor to file, which closes it on return; only when the QFile
    // open fails must it be closed by hand.
    const bool opened = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // Asks for the size the file has, not for the limit, since reading takes a
    // buffer of the size asked for; one byte more shows a file that grew.
    *bytes = opened ? file.read(qint64(status.st_size) + 1) : QByteArray();
    // For a 10-byte file, read asks for 11 bytes; getting 11 back means the file grew after fstat,
    // and it is refused.
    if (!opened || bytes->size() > status.st_size || file.error() != QFileDevice::NoError) {
        if (!opened)
            ::close(fd);
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return true;
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed too, so every entry goes through the caller's checks;
    // sorting by name gives files and sub-containers a stable order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Cleaned and made absolute once, so every path built from m_path and every message names the same
// folder.
QJDocumentReader::QJDocumentReader(const QString &documentPath)
    : m_path(QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath()))
{
}

bool QJDocumentReader::readIndex()
{
    m_error.clear();
    const mode_t kind = kindAt(m_path);
    if (kind != S_IFDIR) {
        m_error = QStringLiteral("%1 is %2, not a site document folder").arg(m_path, kindName(kind));
        return false;
    }
    const QString indexPath = m_path + QLatin1Char('/') + QJDocumentWriter::indexFileName();
    // The index must be a regular file by lstat; a missing index and one of another kind get
    // different messages.
    if (const mode_t indexKind = kindAt(indexPath); indexKind != S_IFREG) {
        const QString index = QJDocumentWriter::indexFileName();
        m_error = indexKind == 0 ? QStringLiteral("%1 is no site document: it has no %2").arg(m_path, index)
                                 : QStringLiteral("%1 is no site document: its %2 is %3, not a file")
                                       .arg(m_path, index, kindName(indexKind));
        return false;
    }
    QByteArray bytes;
    QString error;
    // The index is limited to QJXmlPropertyList::maximumSize bytes before parsing, and any error
    // from reading or parsing is prefixed with the index path.
    if (!readRegularFile(indexPath, QJXmlPropertyList::maximumSize, &bytes, &error)
        || !QJDocumentIndex::read(bytes, &m_index, &error)) {
        m_error = QStringLiteral("%1: %2").arg(indexPath, error);
        return false;
    }
    return true;
}

bool QJDocumentReader::read()
{
    if (!readIndex())
        return false;
    m_pages.clear();
    for (const QJDocumentIndex::Page &entry : m_index.pages) {
        Page page;
        page.entry = entry;
        if (!readContainer(m_path, entry.folder, &page.container, &m_error))
            return false;
        // The type comes from the index entry, not from the folder, and each recovery copy takes
        // its page's type.
        page.container.type = entry.containerType;
        for (const QString &folder : entry.recovery) {
            QJContainerDescription kept;
            if (!readContainer(m_path, folder, &kept, &m_error))
                return false;
            kept.type = entry.containerType;
            page.recovery.push_back(std::move(kept));
        }
        m_pages.push_back(std::move(page));
    }
    return true;
}

bool QJDocumentReader::readContainer(const QString &documentPath, const QString &relativeFolder,
                                     QJContainerDescription *container, QString *error)
{
    if (!QJDocumentIndex::isPlainRelativePath(relativeFolder)) {
        *error = QStringLiteral("'%1' is no folder inside the document").arg(relativeFolder);
        return false;
    }
    // Every step of the path must be a real folder, so that no link leads out.
    QString folder = QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    // For "pages/home", the loop checks <doc>/pages and then <doc>/pages/home; a link or a file at
    // either step stops the read.
    for (const QString &component : relativeFolder.split(QLatin1Char('/'))) {
        folder += QLatin1Char('/') + component;
        const mode_t kind = kindAt(folder);
        if (kind != S_IFDIR) {
            *error = QStringLiteral("%1 is %2, not a container folder").arg(folder, kindName(kind));
            return false;
        }
    }
    *container = QJContainerDescription();
    return readContainerFolder(folder, relativeFolder, container, error, 0);
}

bool QJDocumentReader::readContainerFolder(const QString &folder, const QString &shownPath,
                                           QJContainerDescription *container, QString *error, int depth)
{
    // Depth starts at 0 for the page container, so with maximumNesting 2, depths 0, 1 and 2 are
    // read and a sub-container at depth 3 is refused.
    if (depth > QJContainerDescription::maximumNesting) {
        *error = QStringLiteral("%1: sub-containers nest deeper than %2 levels")
                     .arg(shownPath)
                     .arg(QJContainerDescription::maximumNesting);
        return false;
    }
    const QString fillingPath = folder + QLatin1Char('/') + QJDocumentWriter::fillingFileName();
    const mode_t fillingKind = kindAt(fillingPath);
    if (fillingKind != S_IFREG) {
        *error = QStringLiteral("%1 holds %2 where its filling.plist belongs").arg(shownPath, kindName(fillingKind));
        return false;
    }
    if (!readRegularFile(fillingPath, maximumFillingSize, &container->filling, error))
        return false;

    const QString filesFolder = folder + QStringLiteral("/files");
    const mode_t filesKind = kindAt(filesFolder);
    // The files and subsandwiches folders are optional: nothing there means none, but anything
    // other than a folder is an error.
    if (filesKind != 0 && filesKind != S_IFDIR) {
        *error = QStringLiteral("%1/files is %2, not a folder").arg(shownPath, kindName(filesKind));
        return false;
    }
    if (filesKind == S_IFDIR) {
        const QStringList names = entriesOf(filesFolder);
        // The count is checked before any entry is examined, so a huge folder is refused without
        // an lstat per entry.
        if (names.size() > maximumFileCount) {
            *error = QStringLiteral("%1 holds more than %2 files").arg(shownPath).arg(maximumFileCount);
            return false;
        }
        for (const QString &name : names) {
            const QString path = filesFolder + QLatin1Char('/') + name;
            const mode_t kind = kindAt(path);
            // A name that is not plain is refused even when it is a regular file, and the message
            // still names its kind.
            if (!QJContainerDescription::isPlainName(name) || kind != S_IFREG) {
                *error = QStringLiteral("%1/files/%2 is %3, not a regular file").arg(shownPath, name, kindName(kind));
                return false;
            }
            // Only each file's path is recorded; its bytes are not read here.
            container->files.insert(name, path);
        }
    }

    const QString subsFolder = folder + QStringLiteral("/subsandwiches");
    const mode_t subsKind = kindAt(subsFolder);
    if (subsKind != 0 && subsKind != S_IFDIR) {
        *error = QStringLiteral("%1/subsandwiches is %2, not a folder").arg(shownPath, kindName(subsKind));
        return false;
    }
    if (subsKind == S_IFDIR) {
        for (const QString &name : entriesOf(subsFolder)) {
            const QString path = subsFolder + QLatin1Char('/') + name;
            const mode_t kind = kindAt(path);
            if (!QJContainerDescription::isPlainName(name) || kind != S_IFDIR) {
                *error = QStringLiteral("%1/subsandwiches/%2 is %3, not a container folder")
                             .arg(shownPath, name, kindName(kind));
                return false;
            }
            QJContainerDescription sub;
            // A sub-container's name is its folder name, already checked as plain.
            sub.name = name;
            if (!readContainerFolder(path, shownPath + QStringLiteral("/subsandwiches/") + name, &sub, error,
                                     depth + 1))
                return false;
            container->subsandwiches.push_back(std::move(sub));
        }
    }
    return true;
}
