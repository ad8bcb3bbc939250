/*
 * Saves a copy of a block as a bundle folder in the user library and picks a free path for that
 * bundle. saveURLWithTitle tries the escaped title, then the title with 1, 2, … added, until
 * nothing exists at the path. save copies and prepares the block and archives it before touching
 * the disk. It then creates the bundle folder, its Contents and Resources folders, the copied
 * images, Info.plist and cairn.dat, in that order. Once the bundle folder exists, every later
 * failure removes the whole folder again.
 */
#include "editor/controllers/QJUserCairnWriter.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJSaveFile.h"
#include "host/RMString.h"
#include "host/RMUUID.h"
#include "kit/library/LibController.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Makes one folder whose parent exists; logs the line with the reason.
bool makeFolder(const QString &path, const char *failure)
{
    // mkdir fails when anything already exists at the path, so save never writes into, or later
    // removes, a bundle it did not create.
    if (QDir().mkdir(path))
        return true;
    const QString reason = QFileInfo::exists(path) ? QStringLiteral("a file exists at %1").arg(path)
                                                   : QStringLiteral("cannot create %1").arg(path);
    QJLog::line(QString::fromLatin1(failure) + reason);
    return false;
}

bool writeAtomically(const QByteArray &bytes, const QString &path, QString *error)
{
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all return the file's error string;
    // cairn.dat is written through QSaveFile rather than directly at its final path.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && QJSaveFile::commit(file))
        return true;
    *error = file.errorString();
    return false;
}

// An image name from a document is copied only when it names one file
// inside the bundle: no separators, no "." or "..", no hidden file.
bool isSingleComponent(const QString &name)
{
    // Escaping an acceptable name must leave it unchanged; any character the escape alters rejects
    // the name.
    return !name.isEmpty() && RMString::stringEscapedForFilename(name) == name;
}

} // namespace

QString QJUserCairnWriter::savePathWithDirectory(const QString &directory, const QString &title, int count)
{
    if (directory.isEmpty() || title.isEmpty())
        return QString();
    const QString folder = RMString::stringEscapedForFilename(title);
    if (folder.isEmpty())
        return QString();
    // Count 0 gives the bare folder name and any larger count is appended after a space: "Trip"
    // with count 2 gives "Trip 2".
    const QString name = count <= 0 ? folder : QStringLiteral("%1 %2").arg(folder).arg(count);
    // The directory is only tested: the bundle always goes to the user library.
    return QDir(LibController::libPath()).filePath(name + QLatin1Char('.') + LibController::extension());
}

QUrl QJUserCairnWriter::saveURLWithTitle(const QString &title)
{
    const QString directory = LibController::libPath();
    // The loop ends only on a free path or a null one; a null path can only come from the title,
    // so it comes at count 0.
    for (int count = 0;; ++count) {
        const QString path = savePathWithDirectory(directory, title, count);
        if (path.isNull())
            return QUrl();
        // QFileInfo::exists follows links, so a dangling symlink reads as free; the isSymLink test
        // treats it as taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return QUrl::fromLocalFile(path);
    }
}

void QJUserCairnWriter::prepareNode(const std::shared_ptr<QJNode> &node, bool lock, bool clearText, bool clearImages)
{
    if (!node)
        return;
    // Only the top call can lock: the recursion below passes false for lock.
    if (lock)
        node->setLocked(true);
    // With neither clear flag set, the children are not visited at all.
    if (!clearText && !clearImages)
        return;
    const bool image = std::dynamic_pointer_cast<QJNodeImage>(node) != nullptr;
    const bool text = std::dynamic_pointer_cast<QJNodeText>(node) != nullptr;
    // A node whose element type is cleared is emptied and its children are skipped; any other node
    // passes the flags on to its children.
    if ((image && clearImages) || (text && clearText)) {
        node->clear();
        return;
    }
    for (const auto &child : node->_children())
        prepareNode(child, false, clearText, clearImages);
}

bool QJUserCairnWriter::save(const std::shared_ptr<const QJNode> &block, const Fields &fields, const QUrl &url)
{
    if (!block || !url.isLocalFile())
        return false;
    const QString bundle = url.toLocalFile();

    // The copy is made, prepared and archived before any folder exists, so a failure here leaves
    // nothing on disk.
    const auto copy = block->copyWithZone();
    if (!copy) {
        QJLog::log("saveCairn", QStringLiteral("the block could not be copied"));
        return false;
    }
    copy->setPlugin(block->plugin());
    // Text is never cleared on save; only images follow the sheet's flag.
    prepareNode(copy, fields.shouldLock, false, fields.shouldClearImages);
    // With images cleared, the map is empty, so no image is copied and the definition lists none.
    const QVariantMap images = fields.shouldClearImages ? QVariantMap() : copy->imageDictionary();
    const QByteArray archive = QJNode::archivedDataWithNode(copy, QStringLiteral("root"));

    if (!makeFolder(bundle, "Error creating cairn folder: "))
        return false;
    // From here on the folder is this save's own: a failure removes it, so the
    // library never lists a bundle it cannot build.
    const auto fail = [&bundle] {
        QDir(bundle).removeRecursively();
        return false;
    };
    const QString contents = QDir(bundle).filePath(QStringLiteral("Contents"));
    if (!makeFolder(contents, "Error creating cairn bundle contents: "))
        return fail();
    const QString resources = QDir(contents).filePath(QStringLiteral("Resources"));
    if (!makeFolder(resources, "Error creating cairn bundle resources: "))
        return fail();

    QVariantList listed;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const QUrl source = it.value().toUrl();
        const QString destination = QDir(resources).filePath(it.key());
        // A rejected name is logged and left out of the definition's list.
        if (!isSingleComponent(it.key())) {
            QJLog::line(QStringLiteral("failed to copy %1 to %2")
                            .arg(source.toString(), QUrl::fromLocalFile(resources).toString() + QLatin1Char('/') + it.key()));
            continue;
        }
        // The name is listed before the copy, so a failed copy still appears in the list;
        // QFile::copy also fails when the destination already exists.
        listed.append(it.key());
        if (!QFile::copy(source.toLocalFile(), destination))
            QJLog::line(QStringLiteral("failed to copy %1 to %2")
                            .arg(source.toString(), QUrl::fromLocalFile(destination).toString()));
    }

    // Each save gets a fresh UUID as its identifier; an unset title or subtitle becomes an empty
    // string.
    const QVariantMap definition = {
        {QStringLiteral("CFBundleIdentifier"), RMUUID::UUID().UUIDString()},
        {QStringLiteral("type"), QStringLiteral("userCairn")},
        {QStringLiteral("title"), fields.title.value_or(QString())},
        {QStringLiteral("subtitle"), fields.subtitle.value_or(QStringLiteral(""))},
        {QStringLiteral("description"), fields.description.value_or(QStringLiteral("No Description"))},
        {QStringLiteral("group"), fields.group.value_or(QLatin1String(defaultGroup))},
        {QStringLiteral("images"), listed},
    };
    QString error;
    // Info.plist is written before the archive, and a failure of either removes the whole bundle.
    if (!QJPropertyList::writeFile(definition, QDir(contents).filePath(QStringLiteral("Info.plist")),
                                   QJPropertyList::Format::Xml, &error)) {
        QJLog::line(QStringLiteral("Error writing cairn info: %1").arg(error));
        return fail();
    }
    if (!writeAtomically(archive, QDir(resources).filePath(QStringLiteral("cairn.dat")), &error)) {
        QJLog::line(QStringLiteral("Error writing cairn data: %1").arg(error));
        return fail();
    }
    return true;
}
