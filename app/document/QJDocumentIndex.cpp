/*
 * Reads and writes a document's index, an XML property list dictionary holding the format version,
 * saving build, uuid, title, library folders and page list. read checks everything before touching
 * *index: an integer version from 1 to currentFormatVersion, string lists, valid and unique page
 * ids, and folder paths that stay relative, plain and named once across all pages' folder and
 * recovery entries; any failure sets *error and leaves *index as it was. write produces the same
 * keys, leaving out an empty recovery list. libraryPaths and setLibraryPaths convert library
 * folders between entries relative to the document's parent folder and absolute paths.
 */
#include "document/QJDocumentIndex.h"

#include "document/QJContainerDescription.h"
#include "document/QJXmlPropertyList.h"
#include "publish/QJSiteDescription.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

namespace {

// An empty list counts as a list of strings.
bool isStringList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = value.toList();
    return std::all_of(list.cbegin(), list.cend(),
                       [](const QVariant &item) { return item.typeId() == QMetaType::QString; });
}

} // namespace

// Every slash-separated component must be plain, so "pages/p1" passes while "/pages", "a//b",
// "pages/" and "../x" fail through their empty or ".." components.
bool QJDocumentIndex::isPlainRelativePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QStringList components = path.split(QLatin1Char('/'));
    return std::all_of(components.cbegin(), components.cend(), QJContainerDescription::isPlainName);
}

bool QJDocumentIndex::read(const QByteArray &bytes, QJDocumentIndex *index, QString *error)
{
    const QVariant value = QJXmlPropertyList::read(bytes, error);
    if (!value.isValid())
        return false;
    if (value.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("the index is no dictionary");
        return false;
    }
    const QVariantMap map = value.toMap();
    const QVariant version = map.value(QStringLiteral("formatVersion"));
    // A version stored as another type, such as a string, is treated as missing.
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() < 1) {
        *error = QStringLiteral("the index has no format version");
        return false;
    }
    if (version.toLongLong() > currentFormatVersion) {
        *error = QStringLiteral("the document has format version %1; this program reads up to version %2")
                     .arg(version.toLongLong())
                     .arg(currentFormatVersion);
        return false;
    }
    // Filled in a local and copied into *index only at the end, so a failure part way leaves the
    // caller's index untouched.
    QJDocumentIndex read;
    read.formatVersion = int(version.toLongLong());
    read.savingBuild = map.value(QStringLiteral("savingBuild")).toString();
    read.uuid = map.value(QStringLiteral("uuid")).toString();
    read.title = map.value(QStringLiteral("title")).toString();
    // A missing libraries key reads as an empty list; a missing pages key yields an invalid
    // QVariant, which fails the type check.
    const QVariant libraries = map.value(QStringLiteral("libraries"), QVariantList());
    const QVariant pages = map.value(QStringLiteral("pages"));
    if (!isStringList(libraries) || pages.typeId() != QMetaType::QVariantList) {
        *error = QStringLiteral("the index has no list of pages or libraries");
        return false;
    }
    read.libraries = libraries.toStringList();
    QSet<QString> ids;
    QSet<QString> folders;
    for (const QVariant &item : pages.toList()) {
        // toMap of a non-dictionary gives an empty map; the item's own type is checked below,
        // after the fields are read.
        const QVariantMap entry = item.toMap();
        Page page;
        page.id = entry.value(QStringLiteral("id")).toString();
        page.folder = entry.value(QStringLiteral("folder")).toString();
        page.containerType = entry.value(QStringLiteral("containerType")).toString();
        const QVariant recovery = entry.value(QStringLiteral("recovery"), QVariantList());
        if (item.typeId() != QMetaType::QVariantMap || !QJSiteDescription::isValidPageID(page.id)
            || !isStringList(recovery)) {
            *error = QStringLiteral("the index holds a page entry without a valid id ('%1')").arg(page.id);
            return false;
        }
        page.recovery = recovery.toStringList();
        // Folder and recovery names share one set across all pages: a recovery folder "p1-old" on
        // one page and a folder "p1-old" on another are refused, as is "document.plist" anywhere.
        for (const QString &folder : QStringList(page.folder) + page.recovery) {
            if (!isPlainRelativePath(folder) || folder == QLatin1String("document.plist")) {
                *error = QStringLiteral("page (id %1) names a folder '%2' outside the document").arg(page.id, folder);
                return false;
            }
            if (folders.contains(folder)) {
                *error = QStringLiteral("the folder '%1' is named twice in the index").arg(folder);
                return false;
            }
            folders.insert(folder);
        }
        if (ids.contains(page.id)) {
            *error = QStringLiteral("the index lists the page (id %1) twice").arg(page.id);
            return false;
        }
        ids.insert(page.id);
        read.pages << page;
    }
    *index = read;
    return true;
}

QByteArray QJDocumentIndex::write() const
{
    QVariantList pageList;
    for (const Page &page : pages) {
        QVariantMap entry{{QStringLiteral("id"), page.id},
                          {QStringLiteral("folder"), page.folder},
                          {QStringLiteral("containerType"), page.containerType}};
        // Left out when empty; read turns an absent key back into an empty list.
        if (!page.recovery.isEmpty())
            entry.insert(QStringLiteral("recovery"), page.recovery);
        pageList << entry;
    }
    const QVariantMap map{{QStringLiteral("formatVersion"), formatVersion},
                          {QStringLiteral("savingBuild"), savingBuild},
                          {QStringLiteral("uuid"), uuid},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("libraries"), libraries},
                          {QStringLiteral("pages"), pageList}};
    return QJXmlPropertyList::write(map);
}

QStringList QJDocumentIndex::libraryPaths(const QString &documentPath) const
{
    // The document path is made absolute and cleaned first, so the parent folder is right for a
    // relative path or one with "." or ".." components.
    const QDir parent = QFileInfo(QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath())).absoluteDir();
    QStringList paths;
    for (const QString &library : libraries)
        paths << QDir::cleanPath(parent.absoluteFilePath(library));
    return paths;
}

void QJDocumentIndex::setLibraryPaths(const QStringList &folders, const QString &documentPath)
{
    const QDir parent = QFileInfo(QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath())).absoluteDir();
    libraries.clear();
    for (const QString &folder : folders) {
        const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const QString relative = parent.relativeFilePath(absolute);
        // A folder three or more levels above the parent is stored absolute, nearer ones relative:
        // with parent /a/b/c/d, /a/b/lib is stored as "../../lib", while /a/lib would be
        // "../../../lib" and is stored as "/a/lib".
        libraries << (relative.startsWith(QLatin1String("../../..")) ? absolute : relative);
    }
}
