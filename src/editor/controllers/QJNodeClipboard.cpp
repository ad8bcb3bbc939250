/*
 * Moves blocks between the page tree and the clipboard. copy and cut write both pasteboard types
 * through mimeDataForNode. pasteData reads the archive, then the image dictionary, unarchives the
 * node, adds its pictures to the page's store, picks a place with pasteTarget and inserts a copy
 * there. The size, dictionary and node checks all run before any picture is added or any block is
 * inserted, and each failing check returns early. All work goes through the main view controller
 * given at construction; only a reference to it is kept, so it must outlive this object.
 */
#include "editor/controllers/QJNodeClipboard.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJNodeSearches.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJSafeName.h"
#include "nodes/QJCairnsImageSaving.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"
#include "nodes/image/QJImageDecoder.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

// A picture file on this machine: a regular file whose header a picture
// reader takes, with a size.
bool isLocalPicture(const QUrl &url)
{
    // Remote and other non-file URLs are turned away before anything is opened.
    if (!url.isLocalFile())
        return false;
    // Both a source and a valid upright size are needed, so a file the decoder cannot open, or one
    // without a usable size, fails.
    const QJImageDecoder decoder = QJImageDecoder::forFile(url.toLocalFile());
    return decoder.hasSource() && decoder.uprightSize().isValid();
}

bool sameContents(const QUrl &first, const QUrl &second)
{
    QFile a(first.toLocalFile());
    QFile b(second.toLocalFile());
    // Sizes are compared before any bytes are read, so files of different lengths are never
    // loaded, and a file that cannot be opened counts as different.
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    return a.readAll() == b.readAll();
}

// The cap is inclusive: with maximumImageDictionaryBytes at 1 << 20, 1048576 bytes pass and
// 1048577 are refused with one log line.
bool fitsCap(const QByteArray &bytes, const QString &type, qsizetype cap)
{
    if (bytes.size() <= cap)
        return true;
    QJLog::log("paste", QStringLiteral("refused %1: %2 bytes, more than %3").arg(type).arg(bytes.size()).arg(cap));
    return false;
}

} // namespace

QJNodeClipboard::QJNodeClipboard(QJMainViewController &controller)
    : m_controller(controller)
{
}

std::unique_ptr<QMimeData> QJNodeClipboard::mimeDataForNode(const std::shared_ptr<QJNode> &node)
{
    // Both types go on the same data object, so a paste sees the block and its pictures together.
    auto data = std::make_unique<QMimeData>();
    data->setData(QJPasteboardTypes::CairnsNodeArchveType, QJNode::archivedDataWithNode(node));
    data->setData(QJPasteboardTypes::CairnsNodeImageDictionaryType,
                  QJKeyedArchiver::archivedDataWithRootObject(node->imageDictionary()));
    return data;
}

void QJNodeClipboard::copy()
{
    const auto selection = m_controller.selection();
    if (!selection)
        return;
    m_controller.treeEdits().logBanner(QStringLiteral("Copy"));
    // release hands the data to the clipboard, which takes ownership of it; without a selection
    // the clipboard keeps its old contents.
    QGuiApplication::clipboard()->setMimeData(mimeDataForNode(selection).release());
}

void QJNodeClipboard::cut()
{
    // Never while editing in place: the block around the edited element
    // would go with it.
    const auto selection = m_controller.selection();
    // This check comes before copy, so a refused cut leaves both the clipboard and the page
    // unchanged.
    if (!selection || m_controller.clickRoad().editing())
        return;
    m_controller.treeEdits().logBanner(QStringLiteral("Cut"));
    // copy reads the selection again and logs its own banner, so a cut logs both the Cut and the
    // Copy banner before the block is cleared.
    copy();
    m_controller.clearNode(selection);
}

void QJNodeClipboard::paste()
{
    pasteData(QGuiApplication::clipboard()->mimeData());
}

void QJNodeClipboard::pasteData(const QMimeData *data)
{
    // The banner is logged before any check, so even a paste with no usable data shows up in the
    // log.
    m_controller.treeEdits().logBanner(QStringLiteral("Paste"));
    if (!data || !data->hasFormat(QJPasteboardTypes::CairnsNodeArchveType))
        return;
    // Read once: the system clipboard may fetch the bytes from another program.
    const QByteArray archive = data->data(QJPasteboardTypes::CairnsNodeArchveType);
    // The archive cap is 16 MiB (qsizetype(16) << 20 bytes), and the node is not unarchived when
    // the archive is larger.
    if (!fitsCap(archive, QJPasteboardTypes::CairnsNodeArchveType, maximumNodeArchiveBytes))
        return;
    QVariantMap images;
    // An absent dictionary leaves images empty and the paste goes on; a refused one ends the paste
    // before the node is even unarchived.
    if (!readImageDictionary(*data, &images))
        return;
    const auto node = QJNode::nodeWithArchivedData(archive);
    if (!node) {
        QJLog::line(QStringLiteral("pasted node was nil"));
        return;
    }
    // Pictures are added only after the node has unarchived, so a broken archive never puts files
    // into the store.
    addImages(images);

    const auto selection = m_controller.selection();
    const auto target = pasteTarget(selection);
    if (!target)
        return;
    // When the target is the selection's own parent, the copy goes right after the selection.
    // Otherwise, for instance with no selection or when that parent is full or locked, it is added
    // to the target found further up.
    const auto copy = selection && target == selection->_parent() ? m_controller.duplicateNodeAfter(node, selection)
                                                                  : m_controller.duplicateNodeToParent(node, target);
    if (!copy)
        return;
    // The new copy's caches are flushed before the preview is asked to reveal it.
    copy->flushCaches();
    m_controller.updateWebViewRevealing(copy);
}

bool QJNodeClipboard::readImageDictionary(const QMimeData &data, QVariantMap *dictionary) const
{
    const QString type = QJPasteboardTypes::CairnsNodeImageDictionaryType;
    // A missing type is no error: the answer is true and the dictionary is left untouched.
    if (!data.hasFormat(type))
        return true;
    const QByteArray bytes = data.data(type);
    if (!fitsCap(bytes, type, maximumImageDictionaryBytes))
        return false;
    // Only dictionaries, strings and URLs may be unarchived from clipboard bytes.
    const QVariant value = QJKeyedUnarchiver::unarchivedObject(
        bytes, QJAcceptedClasses{QStringLiteral("NSDictionary"), QStringLiteral("NSString"), QStringLiteral("NSURL")});
    // Any other decoded value, such as a lone string, ends the paste.
    if (value.typeId() != QMetaType::QVariantMap) {
        QJLog::log("paste", QStringLiteral("refused %1: no dictionary of pictures").arg(type));
        return false;
    }
    *dictionary = value.toMap();
    return true;
}

void QJNodeClipboard::addImages(const QVariantMap &dictionary) const
{
    const auto root = m_controller.root();
    // Without a root or a store, acceptable entries are skipped with no log line, while bad ones
    // are still logged.
    const auto store = root ? root->sandwichController() : nullptr;
    // Each entry is judged on its own; a refused one is logged and the loop goes on, so one bad
    // entry does not stop the others.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const QUrl url = it.value().toUrl();
        // Checks run name first, then value, then store, so an entry gets at most one log line.
        // The typeId test demands a real URL value, not one that merely converts to a URL.
        if (!QJSafeName::isPlainFileName(it.key()))
            QJLog::log("paste", QStringLiteral("refused the picture name \"%1\": not a single file name").arg(it.key()));
        else if (it.value().typeId() != QMetaType::QUrl || !isLocalPicture(url))
            QJLog::log("paste", QStringLiteral("refused the picture %1: no local picture file").arg(it.key()));
        else if (!store)
            continue;
        else if (const QUrl held = store->urlForFilename(it.key()); held.isEmpty())
            store->addImage(url, it.key());
        else if (!sameContents(held, url))
            // The page's own picture stays: other blocks may show it.
            QJLog::log("paste", QStringLiteral("refused the picture %1: the page holds another under that name").arg(it.key()));
    }
}

std::shared_ptr<QJNode> QJNodeClipboard::pasteTarget(const std::shared_ptr<QJNode> &selection) const
{
    // A selection without a parent, like no selection at all, sends the paste to the root, and the
    // root is then not checked for room or locks.
    const auto parent = selection ? selection->_parent() : nullptr;
    if (!parent)
        return m_controller.root();
    // The walk ends at the page root, so none means the root takes no block either.
    const auto container = QJNodeSearches::firstFreeContainerOfNode(parent);
    // Because the walk starts at the parent, the selected block itself is never the target, even
    // when it has room.
    if (!container)
        QJLog::log("paste", QStringLiteral("no free container around the selection, nor the page itself"));
    return container;
}
