/*
 * Writes update packages with libarchive straight into a QByteArray through a write callback.
 * make() turns a list of entries into a zip, gzip tar or xz tar, and bundle() feeds it the folder
 * layout of a block bundle, whose Info.plist comes from infoPlist(). Each entry's header is
 * written before its data.
 */
#include "QJTestPackage.h"

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace {

// The write callback appends every buffer it gets and reports all of its length as taken.
la_ssize_t appendTo(archive *, void *data, const void *buffer, size_t length)
{
    static_cast<QByteArray *>(data)->append(static_cast<const char *>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

} // namespace

QByteArray QJTestPackage::make(const QList<Entry> &entries, Format format)
{
    QByteArray out;
    archive *writer = archive_write_new();
    if (format == Format::Zip) {
        archive_write_set_format_zip(writer);
    } else {
        archive_write_set_format_pax_restricted(writer);
        if (format == Format::TarGz)
            archive_write_add_filter_gzip(writer);
        else
            archive_write_add_filter_xz(writer);
    }
    // No open or close callbacks are given; all output goes to out through appendTo.
    archive_write_open(writer, &out, nullptr, appendTo, nullptr);
    for (const Entry &item : entries) {
        archive_entry *entry = archive_entry_new();
        const QByteArray name = item.name.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_perm(entry, mode_t(item.mode));
        const QByteArray target = item.target.toUtf8();
        switch (item.kind) {
        case Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.contents.size());
            break;
        case Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Kind::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, target.constData());
            break;
        // A hard link is a regular-file header that names its target, with no size and no data.
        case Kind::HardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, target.constData());
            break;
        case Kind::Fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer, entry);
        // Data is written only for non-empty files, to match the size set in their header.
        if (item.kind == Kind::File && !item.contents.isEmpty())
            archive_write_data(writer, item.contents.constData(), size_t(item.contents.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the compressor's last bytes into out, so it has to come before out is
    // returned.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// Keys appear in a fixed order: identifier, version, title, then the optional public key and feed.
// Only the feed is HTML-escaped.
QByteArray QJTestPackage::infoPlist(const QString &identifier, const QString &build, const QString &publicKey,
                                    const QString &feed)
{
    QString entries = QStringLiteral("<key>CFBundleIdentifier</key><string>%1</string>"
                                     "<key>CFBundleVersion</key><string>%2</string>"
                                     "<key>title</key><string>Updated</string>")
                          .arg(identifier, build);
    if (!publicKey.isEmpty())
        entries += QStringLiteral("<key>SUPublicEDKey</key><string>%1</string>").arg(publicKey);
    if (!feed.isEmpty())
        entries += QStringLiteral("<key>SUFeedURL</key><string>%1</string>").arg(feed.toHtmlEscaped());
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + entries
            + QStringLiteral("</dict></plist>\n"))
        .toUtf8();
}

// The Resources folder gets no entry of its own; only the marker file's path names it.
QByteArray QJTestPackage::bundle(const QString &top, const QString &identifier, const QString &build,
                                 const QByteArray &marker, Format format, const QString &publicKey)
{
    return make({{top, Kind::Folder, {}, {}, 0755},
                 {top + QStringLiteral("/Contents"), Kind::Folder, {}, {}, 0755},
                 {top + QStringLiteral("/Contents/Info.plist"), Kind::File, infoPlist(identifier, build, publicKey), {}, 0644},
                 {top + QStringLiteral("/Contents/Resources/marker.txt"), Kind::File, marker, {}, 0644}},
                format);
}
