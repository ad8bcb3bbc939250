#pragma once

#include "foundation/QJFileWrapper.h"
#include "foundation/QJStyledText.h"
#include "nodes/image/QJBitmap.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class QJNode;

// The pictures of a node's properties: a property of type "image" (a stored
// file), the background image, a child image element ("%0%" to "%9%") and
// derived pictures described by "imageTransform" definitions. Resolves a key
// to its source, renders and caches its bitmap on the node, and writes the file
// the published page names. Plain pictures render with the layer's own
// defaults (2000 wide, no height limit); a transform's absent keys keep them
// too. Main thread only.
class QJNodeImageCache
{
public:
    // The raw source of a key: a URL, bookmark data or a transform definition; invalid when none.
    static QVariant bookmarkOrDictForKey(const QJNode &node, const QString &key);
    // A URL source (bookmark data resolved, which it never does on this system); none otherwise.
    static QUrl imageURLForKey(const QJNode &node, const QString &key);
    // As imageURLForKey; for a transform, the URL of its "imageID" (one level only).
    static QUrl inputUrlForKey(const QJNode &node, const QString &key);
    static std::optional<QVariantMap> dictForKey(const QJNode &node, const QString &key);
    static QVariant dictProperty(const QJNode &node, const QString &name, const QString &key);
    // The stored file of the image element at that child index; none for another kind.
    static QUrl childURL(const QJNode &node, int index);

    static std::optional<QJBitmap> cachedBitmapForKey(const QJNode &node, const QString &key);
    static void setCachedBitmap(QJNode &node, const QJBitmap &bitmap, const QString &key);
    // Drops the key's bitmap and those of every transform made from it.
    static void clearCachedBitmapForKey(QJNode &node, const QString &key);
    static std::optional<QJBitmap> bitmapForURL(const QUrl &url);
    static std::optional<QJBitmap> bitmapForDict(const QJNode &node, const QVariantMap &dict);
    // The cached bitmap, or a fresh one stamped with a new "uuid" and cached.
    static std::optional<QJBitmap> bitmapForKey(QJNode &node, const QString &key);

    // 0 as the source, 1 JPEG, 2 PNG: only "JPG" and "PNG" name a format.
    static int imageFormatForKey(const QJNode &node, const QString &key);
    // 1 JPEG, 2 PNG, 3 GIF, 4 anything else.
    static int inputFormatForKey(const QJNode &node, const QString &key);
    static int outputFormatForKey(const QJNode &node, const QString &key);
    static QString outputExtensionForKey(const QJNode &node, const QString &key);
    static QString outputFilenameForKey(const QJNode &node, const QString &key);
    static QString imageTempPathForKey(const QJNode &node, const QString &key);
    static QString imageLocalPathForKey(const QJNode &node, const QString &key, const QString &path);

    // Publishes a stored file as it is (see QJUntouchedCopy); answers the path
    // written, null after a document log line.
    static QString writeUntouchedOriginalSource(const QJNode &node, const QString &source,
                                                const QString &destination);
    // The bitmap to write: a transform rendered afresh, else bitmapForKey.
    static std::optional<QJBitmap> imageDataForKey(QJNode &node, const QString &key);
    // Each answers the file name written, or null.
    static QString writeUntouchedOriginalForKey(const QJNode &node, const QString &key);
    static QString writeBitmapToPngForKey(QJNode &node, const QString &key);
    static QString writeBitmapToJpgForKey(QJNode &node, const QString &key);
    static QString writeImageFileForKey(QJNode &node, const QString &key);
    // Writes the key's file and answers the src the published page uses; null
    // when nothing could be written.
    static QString publishedImageSrcForKey(QJNode &node, const QString &key, const QString &path);

    // Styled text holding the file as its one attachment; none for none.
    static std::optional<QJStyledText> attributedStringWithFileWrapper(const std::optional<QJFileWrapper> &wrapper);
};
