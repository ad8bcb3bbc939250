#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class QMimeData;

// What a library tile puts on the drag: one type chosen by the item's type,
// the keyed archive of the item's uid (a media item's uid is its file path),
// and a faded copy of its icon no larger than 58 points, centred under the
// pointer.
class QJSliceDrag
{
public:
    static constexpr int maximumImageSide = 58;
    static constexpr double imageOpacity = 0.7;

    // "media", "userCairn" and "template" have types of their own; anything
    // else, no type included, drags as a block.
    static QString dragType(const QString &itemType);
    static std::unique_ptr<QMimeData> mimeData(const QString &itemType, const QString &uid);

    // Scaled down, keeping the aspect ratio, until neither side exceeds 58.
    static QSize imageSize(const QSize &iconSize);
    // The icon at that size over a clear background at opacity 0.7; a null
    // image for a null icon (the drag then goes without a picture).
    static QImage image(const QImage &icon);
    // The point of the image under the pointer: its centre.
    static QPoint hotSpot(const QSize &imageSize) { return QPoint(imageSize.width() / 2, imageSize.height() / 2); }
};
