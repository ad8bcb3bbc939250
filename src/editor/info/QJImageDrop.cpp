/*
 * Turns a drop on the image well into a file URL handed to the property row controller. Entering
 * only checks the offered types; the drop itself resolves a picture, either from the first local
 * image file among the dragged names or from the media path archived in the media type.
 */
#include "editor/info/QJImageDrop.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/info/QJPropertyViewController.h"
#include "foundation/NSString.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>

namespace {

bool isImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // The extension is lowercased to match the reader's format names, so "scan.PNG" is checked as
    // "png".
    const QByteArray extension = NSString::pathExtension(path).toLower().toUtf8();
    if (!extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension))
        return true;
    // No type codes on this platform: the content tells.
    return !QImageReader::imageFormat(path).isEmpty();
}

std::optional<QString> mediaPath(const QByteArray &data)
{
    // Only string classes are accepted when unarchiving.
    const QVariant root = QJKeyedUnarchiver::unarchivedObject(
        data, QJAcceptedClasses{QStringLiteral("NSString"), QStringLiteral("NSMutableString")});
    if (root.typeId() != QMetaType::QString) {
        QJLog::log("QJImageDrop", QStringLiteral("the media drag holds no file path"));
        return std::nullopt;
    }
    return root.toString();
}

} // namespace

QJImageDrop::QJImageDrop(QWidget *parent) : QLabel(parent)
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
}

QStringList QJImageDrop::dragTypes()
{
    return {QJPasteboardTypes::FileNamesType, QJPasteboardTypes::QJCairnsMediaDragType};
}

bool QJImageDrop::offersImage(const QMimeData &data)
{
    for (const QString &type : dragTypes()) {
        if (data.hasFormat(type))
            return true;
    }
    return false;
}

std::optional<QUrl> QJImageDrop::imageURLForData(const QMimeData &data)
{
    // When file names are offered they decide alone: a list with no picture fails without the
    // media type being tried.
    if (data.hasFormat(QJPasteboardTypes::FileNamesType)) {
        for (const QUrl &url : data.urls()) {
            if (url.isLocalFile() && isImageFile(url.toLocalFile()))
                return QUrl::fromLocalFile(url.toLocalFile());
        }
        return std::nullopt;
    }
    if (data.hasFormat(QJPasteboardTypes::QJCairnsMediaDragType)) {
        const auto path = mediaPath(data.data(QJPasteboardTypes::QJCairnsMediaDragType));
        // An empty path counts as no picture.
        if (path && !path->isEmpty())
            return QUrl::fromLocalFile(*path);
    }
    return std::nullopt;
}

bool QJImageDrop::performDrop(const QMimeData &data)
{
    const auto url = imageURLForData(data);
    // The controller is a guarded pointer, so a deleted row makes the drop fail.
    if (!url || !m_controller)
        return false;
    return m_controller->setImageWithURL(*url);
}

void QJImageDrop::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts on the types alone: a drag whose files are not pictures still shows as accepted, and
    // only the drop fails.
    if (offersImage(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QJImageDrop::dropEvent(QDropEvent *event)
{
    if (performDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
