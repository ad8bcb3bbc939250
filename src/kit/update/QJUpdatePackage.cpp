/*
 * Unpacks an update package held in memory through libarchive, which is opened on first use: a
 * reader walks the entries one by one, each name and type is checked, its mode is stripped and its
 * path is re-rooted under the staging folder, and a disk writer then writes it. nameParts checks
 * every name, and linkStaysInside also checks the target of each symbolic link. archiveError turns
 * the last error of either archive into text. The entry count and a running byte total are checked
 * against Limits as entries arrive. The first refusal returns a null string with *error set.
 */
#include "kit/update/QJUpdatePackage.h"

#include "foundation/QJDeferredLibrary.h"
#include "kit/update/QJUpdater.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {

// libarchive is opened on the first unpacking (see QJDeferredLibrary): the
// functions used here, each resolved into a pointer of its header's type.
#define QJ_LIBARCHIVE_FUNCTIONS(F) \
    F(archive_entry_filetype) \
    F(archive_entry_hardlink) \
    F(archive_entry_pathname) \
    F(archive_entry_perm) \
    F(archive_entry_set_pathname) \
    F(archive_entry_set_perm) \
    F(archive_entry_size) \
    F(archive_entry_size_is_set) \
    F(archive_entry_symlink) \
    F(archive_error_string) \
    F(archive_read_data_block) \
    F(archive_read_new) \
    F(archive_read_next_header) \
    F(archive_read_free) \
    F(archive_read_open_memory) \
    F(archive_read_support_filter_gzip) \
    F(archive_read_support_filter_none) \
    F(archive_read_support_filter_xz) \
    F(archive_read_support_format_tar) \
    F(archive_read_support_format_zip) \
    F(archive_write_close) \
    F(archive_write_data_block) \
    F(archive_write_disk_new) \
    F(archive_write_disk_set_options) \
    F(archive_write_free) \
    F(archive_write_finish_entry) \
    F(archive_write_header)

// Table of libarchive entry points for QJDeferredLibrary: fileName names the library to open, and
// resolveIn fills one field per function listed above.
struct LibArchive
{
    static constexpr const char *fileName = QJ_LIBARCHIVE_SONAME;
#define QJ_FIELD(name) decltype(&::name) name = nullptr;
    QJ_LIBARCHIVE_FUNCTIONS(QJ_FIELD)
#undef QJ_FIELD

    bool resolveIn(QJDeferredLibrary &library)
    {
// Expands to one resolve call per function, joined by &&, so resolving stops at the first symbol
// that fails; the trailing true closes the chain.
#define QJ_RESOLVE(name) library.resolve(name, #name) &&
        return QJ_LIBARCHIVE_FUNCTIONS(QJ_RESOLVE) true;
#undef QJ_RESOLVE
    }
};

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

// The entry's name split into parts, "." parts dropped; none for an absolute
// name or one with "..".
std::optional<QStringList> nameParts(const QString &name)
{
    // Empty names and names starting with '/' are refused before splitting, because SkipEmptyParts
    // would otherwise turn '/etc' into a harmless-looking 'etc'.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList parts;
    // Repeated and trailing slashes give no parts: 'App//./Contents/' becomes ['App', 'Contents'].
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            parts << part;
    }
    // A name made only of '.' parts, such as './', leaves nothing to place and is refused.
    if (parts.isEmpty())
        return std::nullopt;
    return parts;
}

// Whether a link at `parts` (its own name last) pointing at `target` stays
// inside the top folder.
bool linkStaysInside(const QStringList &parts, const QString &target)
{
    // A link is never allowed to point at an empty or absolute target.
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // Worked example: 'App/Contents/MacOS/run' starts at depth 3. The target '../../x' walks 2, 1,
    // 2 and stays inside, while '../../../x' reaches 0 and is refused.
    qsizetype depth = parts.size() - 1; // the folder holding the link, top folder at depth 1
    for (const QString &part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        // The depth is checked after every step, so a path that leaves and comes back in is
        // refused: 'App/l' pointing at '../App/x' drops to 0 first.
        if (depth < 1)
            return false;
    }
    return true;
}

// Works for both the reader and the writer; libarchive may hold no message, hence the fallback
// text.
QString archiveError(const LibArchive *api, archive *a)
{
    const char *text = api->archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown archive error");
}

} // namespace

QString QJUpdatePackage::unpack(const uchar *data, qint64 size, const QString &stagingFolder, const Limits &limits,
                                QString *error)
{
    // Without the library nothing can be unpacked; error is passed to functions for the reason.
    const auto *api = QJDeferredLibrary::functions<LibArchive>(error);
    if (!api)
        return QString();
    ReadArchive reader(api->archive_read_new(), api->archive_read_free);
    // Zip and tar, with the gzip, xz or no-compression filters, cover the three package forms; any
    // other form fails to open.
    api->archive_read_support_format_zip(reader.get());
    api->archive_read_support_format_tar(reader.get());
    api->archive_read_support_filter_gzip(reader.get());
    api->archive_read_support_filter_xz(reader.get());
    api->archive_read_support_filter_none(reader.get());
    // The reader reads straight from data, so the buffer must stay valid for the whole loop.
    if (api->archive_read_open_memory(reader.get(), data, size_t(size)) != ARCHIVE_OK) {
        *error = QStringLiteral("not a package: %1").arg(archiveError(api, reader.get()));
        return QString();
    }
    WriteArchive writer(api->archive_write_disk_new(), api->archive_write_free);
    // Every name is checked above and then placed under the staging folder,
    // an absolute path of our own: so the flag refusing absolute names cannot
    // be set, the other secure flags are.
    api->archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    // Null until the first entry sets it; every later entry must start with the same part.
    QString top;
    int entries = 0;
    // Sum of the declared entry sizes, plus the bytes counted while reading any entry whose header
    // gives no size.
    qint64 unpacked = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = api->archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings go on; only codes below ARCHIVE_WARN (failed and fatal) stop the unpacking.
        if (status < ARCHIVE_WARN) {
            *error = QStringLiteral("damaged package: %1").arg(archiveError(api, reader.get()));
            return QString();
        }
        // Pre-incremented, so with maxEntries 20000 the 20001st header is refused.
        if (++entries > limits.maxEntries) {
            *error = QStringLiteral("the package holds more than %1 entries").arg(limits.maxEntries);
            return QString();
        }
        const char *rawName = api->archive_entry_pathname(entry);
        // A missing pathname becomes an empty name, which nameParts refuses.
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const auto parts = nameParts(name);
        if (!parts) {
            *error = QStringLiteral("refused entry name '%1'").arg(name);
            return QString();
        }
        if (top.isNull())
            top = parts->first();
        if (parts->first() != top) {
            *error = QStringLiteral("the package holds more than one top folder ('%1', '%2')").arg(top, parts->first());
            return QString();
        }
        const mode_t type = api->archive_entry_filetype(entry);
        // Hard links are refused whatever they point at.
        if (api->archive_entry_hardlink(entry)) {
            *error = QStringLiteral("refused hard link '%1'").arg(name);
            return QString();
        }
        // A one-part entry is the top folder itself and must be a directory. Deeper entries such
        // as 'App/x' need no separate 'App' entry to pass.
        if (parts->size() == 1 && type != AE_IFDIR) {
            *error = QStringLiteral("the package's top entry '%1' is not a folder").arg(name);
            return QString();
        }
        // A symbolic link is judged by its own position in the tree. Anything that is not a link,
        // a regular file or a directory is refused.
        if (type == AE_IFLNK) {
            const char *target = api->archive_entry_symlink(entry);
            if (!target || !linkStaysInside(*parts, QString::fromUtf8(target))) {
                *error = QStringLiteral("refused link '%1' leading out of the package").arg(name);
                return QString();
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            *error = QStringLiteral("refused special file '%1'").arg(name);
            return QString();
        }
        // A declared size is counted before any byte is written, so an entry declaring too much is
        // refused before it touches the disk.
        if (api->archive_entry_size_is_set(entry)) {
            unpacked += api->archive_entry_size(entry);
            if (unpacked > limits.maxUnpackedBytes) {
                *error = QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxUnpackedBytes);
                return QString();
            }
        }
        // Example: a mode of 06775 loses setuid, setgid and group write and becomes 0755.
        api->archive_entry_set_perm(entry, api->archive_entry_perm(entry) & ~mode_t(S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH));
        // For example, 'App/./Contents' is written to stagingFolder/App/Contents, encoded the way
        // the local filesystem expects.
        const QByteArray target = QFile::encodeName(stagingFolder + QLatin1Char('/') + parts->join(QLatin1Char('/')));
        api->archive_entry_set_pathname(entry, target.constData());
        // Writing the header creates the file, folder or link on disk under the rewritten path.
        if (api->archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *error = QStringLiteral("could not unpack '%1': %2").arg(name, archiveError(api, writer.get()));
            return QString();
        }
        const void *block = nullptr;
        size_t blockSize = 0;
        la_int64_t offset = 0;
        qint64 written = 0;
        for (;;) {
            const int read = api->archive_read_data_block(reader.get(), &block, &blockSize, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read < ARCHIVE_WARN) {
                *error = QStringLiteral("damaged package at '%1': %2").arg(name, archiveError(api, reader.get()));
                return QString();
            }
            // Sizes a header leaves out (some zip entries) are counted as read.
            written += qint64(blockSize);
            // Entries with a declared size were already counted in full, so only entries without
            // one are checked block by block.
            if (!api->archive_entry_size_is_set(entry) && unpacked + written > limits.maxUnpackedBytes) {
                *error = QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxUnpackedBytes);
                return QString();
            }
            if (api->archive_write_data_block(writer.get(), block, blockSize, offset) < ARCHIVE_WARN) {
                *error = QStringLiteral("could not write '%1': %2").arg(name, archiveError(api, writer.get()));
                return QString();
            }
        }
        // Bytes of an entry without a declared size are added to the total once the entry has been
        // fully read.
        if (!api->archive_entry_size_is_set(entry))
            unpacked += written;
        if (api->archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *error = QStringLiteral("could not finish '%1': %2").arg(name, archiveError(api, writer.get()));
            return QString();
        }
        // A test hook can stop the unpacking after any finished entry, leaving a partly filled
        // staging folder.
        if (QJUpdater::faultPoint("unpacking")) {
            *error = QStringLiteral("stopped while unpacking '%1'").arg(name);
            return QString();
        }
    }
    // Closing the writer applies any metadata it deferred, so a failure at this point refuses the
    // package too.
    if (api->archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *error = QStringLiteral("could not finish unpacking: %1").arg(archiveError(api, writer.get()));
        return QString();
    }
    // A package with no entries never sets top.
    if (top.isNull()) {
        *error = QStringLiteral("the package is empty");
        return QString();
    }
    return stagingFolder + QLatin1Char('/') + top;
}
