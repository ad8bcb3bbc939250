/*
 * Builds a tile's drag. It picks a pasteboard type from the item type, stores the archived uid
 * under that type, and draws a shrunk, faded copy of the icon.
 */
#include "editor/flexlist/QJSliceDrag.h"

#include "editor/QJPasteboardTypes.h"
#include "foundation/QJKeyedArchiver.h"

#include <QMimeData>
#include <QPainter>

QString QJSliceDrag::dragType(const QString &itemType)
{
    using namespace QJPasteboardTypes;
    if (itemType == QLatin1String("media"))
        return QJCairnsMediaDragType;
    if (itemType == QLatin1String("userCairn"))
        return QJCairnsUserCairnDragType;
    if (itemType == QLatin1String("template"))
        return QJCairnsTemplateDragType;
    // The comparisons are exact, so another spelling or case drags as a block.
    return QJCairnsSliceDragType;
}

std::unique_ptr<QMimeData> QJSliceDrag::mimeData(const QString &itemType, const QString &uid)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(dragType(itemType), QJKeyedArchiver::archivedDataWithRootObject(uid));
    return data;
}

QSize QJSliceDrag::imageSize(const QSize &iconSize)
{
    // An icon with a side of 0 or less gives an empty size, and so no image.
    if (iconSize.isEmpty())
        return QSize();
    double factor = 1;
    if (iconSize.width() > maximumImageSide)
        factor = double(maximumImageSide) / iconSize.width();
    // The height is checked after the width's scaling, so the tighter side wins. 100 x 200 gives a
    // factor of 0.58, then 0.29, which yields 29 x 58.
    if (iconSize.height() * factor > maximumImageSide)
        factor = double(maximumImageSide) / iconSize.height();
    return QSize(qRound(iconSize.width() * factor), qRound(iconSize.height() * factor));
}

QImage QJSliceDrag::image(const QImage &icon)
{
    const QSize size = imageSize(icon.size());
    if (size.isEmpty())
        return QImage();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(imageOpacity);
    // Stretched to the computed size, which already keeps the icon's aspect ratio.
    painter.drawImage(QRect(QPoint(0, 0), size), icon);
    return result;
}
