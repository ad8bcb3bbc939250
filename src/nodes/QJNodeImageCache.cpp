/*
 * Turns a node's picture keys into sources, rendered bitmaps and published files.
 * bookmarkOrDictForKey resolves a key by checking the background key, then a one-digit child key,
 * then the node's custom values. URLs are re-resolved through the node's store, while bookmark
 * data and transform maps are passed on unchanged. Bitmaps come from a QJImageLayer, and
 * bitmapForKey keeps them in the node's imageCaches map under the key. Publishing runs
 * writeImageFileForKey (an untouched copy, or a JPEG or PNG encode into the temp folder), and
 * publishedImageSrcForKey then builds the page address from the files folder and the written name.
 */
#include "nodes/QJNodeImageCache.h"

#include "foundation/NSString.h"
#include "foundation/NSURL.h"
#include "foundation/QJLog.h"
#include "foundation/QJValueReader.h"
#include "host/RMUUID.h"
#include "host/RMColor.h"
#include "nodes/QJCairnsImageSaving.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/image/QJImageEncoder.h"
#include "nodes/image/QJImageLayer.h"
#include "nodes/image/QJOutputFileName.h"
#include "nodes/image/QJUntouchedCopy.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Reserved key that selects the node's background image instead of a custom value;
// outputFilenameForKey also swaps it for the stem "backgroundImage".
const QString kBackgroundKey = QStringLiteral("default###backgroundImage");

// The document's own file for an address: the store answers by the last path component.
QUrl storedURL(const QJNode &node, const QUrl &url)
{
    const auto store = node.sandwichController();
    // With no store, or for an empty address, the answer is an empty URL, which every caller here
    // reads as no picture.
    return store && !url.isEmpty() ? store->urlForUrl(url) : QUrl();
}

int childIndexOf(const QString &key)
{
    // Only one digit between percent signs matches, so "%3%" gives 3 while "%10%" or "%a%" gives
    // -1 and falls through to the custom values.
    static const QRegularExpression childKey(QStringLiteral("^%([0-9])%$"));
    const auto match = childKey.match(key);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool isText(const QVariant &value)
{
    // Only a true string passes; a number or URL that could convert to text is rejected, so
    // "imageID", colour and format entries must be stored as strings.
    return value.typeId() == QMetaType::QString;
}

} // namespace

QVariant QJNodeImageCache::bookmarkOrDictForKey(const QJNode &node, const QString &key)
{
    // The background key is tested first, so a custom value stored under the same name is never
    // reached.
    if (key == kBackgroundKey) {
        const QUrl url = storedURL(node, node.backgroundImage());
        return url.isEmpty() ? QVariant() : QVariant(url);
    }
    // Child keys come before custom values; an out-of-range index or a child of another class
    // gives an empty URL and so an invalid variant.
    if (const int index = childIndexOf(key); index >= 0) {
        const QUrl url = childURL(node, index);
        return url.isEmpty() ? QVariant() : QVariant(url);
    }
    // A key missing from the custom map gives an invalid variant, which lands in the default
    // branch.
    const QVariant value = node.custom().value(key);
    switch (value.typeId()) {
    case QMetaType::QUrl: {
        // A stored URL whose file the store cannot resolve counts as absent here.
        const QUrl url = storedURL(node, value.toUrl());
        return url.isEmpty() ? QVariant() : QVariant(url);
    }
    // Bookmark data and transform maps are returned untouched; callers tell them apart by typeId.
    case QMetaType::QByteArray:
    case QMetaType::QVariantMap:
        return value;
    default:
        return QVariant();
    }
}

QUrl QJNodeImageCache::imageURLForKey(const QJNode &node, const QString &key)
{
    const QVariant source = bookmarkOrDictForKey(node, key);
    // A transform map, like an absent key, gives an empty URL, so this never follows a transform
    // to its source.
    if (source.typeId() == QMetaType::QByteArray)
        return NSURL::URLWithBookmark(source.toByteArray());
    return source.typeId() == QMetaType::QUrl ? source.toUrl() : QUrl();
}

QUrl QJNodeImageCache::inputUrlForKey(const QJNode &node, const QString &key)
{
    if (const auto dict = dictForKey(node, key)) {
        const QVariant source = dict->value(QStringLiteral("imageID"));
        // A non-string "imageID" gives an empty URL rather than falling back to the transform's
        // own key.
        return isText(source) ? imageURLForKey(node, source.toString()) : QUrl();
    }
    return imageURLForKey(node, key);
}

std::optional<QVariantMap> QJNodeImageCache::dictForKey(const QJNode &node, const QString &key)
{
    const QVariant source = bookmarkOrDictForKey(node, key);
    // Bookmark data, URLs and invalid variants all give nullopt.
    if (source.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return source.toMap();
}

QVariant QJNodeImageCache::dictProperty(const QJNode &node, const QString &name, const QString &key)
{
    const auto dict = dictForKey(node, key);
    // An absent transform and an absent entry both give an invalid variant, which callers read as
    // not set, e.g. toString() yields an empty name.
    return dict ? dict->value(name) : QVariant();
}

QUrl QJNodeImageCache::childURL(const QJNode &node, int index)
{
    const auto children = node._children();
    // A key such as "%5%" on a node with three children fails this check and yields an empty URL.
    if (index < 0 || index >= children.size())
        return QUrl();
    // The cast gives null for a child of any other class, which also yields an empty URL.
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(children.at(index));
    return image ? image->imageURL() : QUrl();
}

std::optional<QJBitmap> QJNodeImageCache::cachedBitmapForKey(const QJNode &node, const QString &key)
{
    const QVariant cached = node.imageCaches().value(key);
    // A missing key gives an invalid variant whose type differs, so absence and a non-bitmap entry
    // both read as a miss.
    if (cached.metaType() != QMetaType::fromType<QJBitmap>())
        return std::nullopt;
    return cached.value<QJBitmap>();
}

void QJNodeImageCache::setCachedBitmap(QJNode &node, const QJBitmap &bitmap, const QString &key)
{
    // The map is read, changed and set back through setImageCaches; inserting under an existing
    // key replaces the older bitmap.
    QVariantMap caches = node.imageCaches();
    caches.insert(key, QVariant::fromValue(bitmap));
    node.setImageCaches(caches);
}

void QJNodeImageCache::clearCachedBitmapForKey(QJNode &node, const QString &key)
{
    QVariantMap caches = node.imageCaches();
    caches.remove(key);
    // Also removes the cache entry named by the "id" of each custom definition whose "imageID" is
    // this key; a definition built on one of those is not matched.
    for (const QVariant &item : node.customItems()) {
        const QVariantMap definition = item.toMap();
        if (definition.value(QStringLiteral("imageID")) == QVariant(key))
            caches.remove(definition.value(QStringLiteral("id")).toString());
    }
    node.setImageCaches(caches);
}

std::optional<QJBitmap> QJNodeImageCache::bitmapForURL(const QUrl &url)
{
    QJImageLayer layer;
    layer.setFileURL(url);
    return layer.transformedBitmap();
}

std::optional<QJBitmap> QJNodeImageCache::bitmapForDict(const QJNode &node, const QVariantMap &dict)
{
    const QVariant id = dict.value(QStringLiteral("id"));
    const QVariant source = dict.value(QStringLiteral("imageID"));
    // A definition needs an "id" of any type and a string "imageID"; without either nothing is
    // rendered.
    if (!id.isValid() || !isText(source))
        return std::nullopt;
    // The source is resolved as a plain key, so an "imageID" naming another transform finds no URL
    // and renders nothing.
    const QUrl url = imageURLForKey(node, source.toString());
    if (url.isEmpty())
        return std::nullopt;
    QJImageLayer layer;
    // Applies one entry only when it reads as a double; absent or unreadable entries keep the
    // layer's default. Values narrow to float, and the scale mode to int by truncation, e.g. 1.9
    // becomes 1.
    const auto number = [&dict](const char *key, auto apply) {
        if (const std::optional<double> read = QJValueReader::doubleValue(dict.value(QLatin1StringView(key))))
            apply(*read);
    };
    number("imageScaleMode", [&](double v) { layer.setImageScaleMode(int(v)); });
    number("imageScale", [&](double v) { layer.setImageScale(float(v)); });
    number("imageMaxWidth", [&](double v) { layer.setImageMaxWidth(float(v)); });
    number("imageMaxHeight", [&](double v) { layer.setImageMaxHeight(float(v)); });
    number("imageRotation", [&](double v) { layer.setImageRotation(float(v)); });
    number("imageBorderWidth", [&](double v) { layer.setImageBorderWidth(float(v)); });
    number("imageShadowBlur", [&](double v) { layer.setImageShadowBlur(float(v)); });
    number("imageShadowOffsetX", [&](double v) { layer.setImageShadowOffsetX(float(v)); });
    number("imageShadowOffsetY", [&](double v) { layer.setImageShadowOffsetY(float(v)); });
    // The definition's "imageShadowOpacity" feeds the layer's shadow alpha.
    number("imageShadowOpacity", [&](double v) { layer.setImageShadowAlpha(float(v)); });
    if (const std::optional<bool> flag = QJValueReader::boolValue(dict.value(QStringLiteral("imageMaxWidthEnable"))))
        layer.setImageMaxWidthEnable(*flag);
    if (const std::optional<bool> flag = QJValueReader::boolValue(dict.value(QStringLiteral("imageMaxHeightEnable"))))
        layer.setImageMaxHeightEnable(*flag);
    // A non-string or unparsable entry gives an invalid QColor, and the checks below then leave
    // the layer's colour alone.
    const auto colour = [&dict](const char *key) {
        const QVariant value = dict.value(QLatin1StringView(key));
        return isText(value) ? RMColor::colorWithHTMLColorString(value.toString()) : QColor();
    };
    if (const QColor border = colour("imageBorderColor"); border.isValid())
        layer.setImageBorderColor(border);
    if (const QColor shadow = colour("imageShadowColor"); shadow.isValid())
        layer.setImageShadowColor(shadow);
    layer.setFileURL(url);
    return layer.transformedBitmap();
}

std::optional<QJBitmap> QJNodeImageCache::bitmapForKey(QJNode &node, const QString &key)
{
    // A cache hit is returned as stored, keeping its earlier uuid.
    if (auto cached = cachedBitmapForKey(node, key))
        return cached;
    const QVariant source = bookmarkOrDictForKey(node, key);
    std::optional<QJBitmap> bitmap;
    // A transform renders through bitmapForDict; any other key goes through imageURLForKey, which
    // also resolves bookmark data.
    if (source.typeId() == QMetaType::QVariantMap)
        bitmap = bitmapForDict(node, source.toMap());
    else if (const QUrl url = imageURLForKey(node, key); !url.isEmpty())
        bitmap = bitmapForURL(url);
    // Failures are not cached, so each later call tries to render again.
    if (!bitmap)
        return std::nullopt;
    // Each fresh render is stamped with a new uuid before caching, so two renders of the same key
    // differ in uuid.
    bitmap->uuid = RMUUID::UUID().UUIDString();
    setCachedBitmap(node, *bitmap, key);
    return bitmap;
}

int QJNodeImageCache::imageFormatForKey(const QJNode &node, const QString &key)
{
    const QVariant format = dictProperty(node, QStringLiteral("imageFormat"), key);
    if (!isText(format))
        return 0;
    // The comparison ignores case, so "png" gives 2, while "JPEG" or any other name gives 0.
    const QString name = format.toString().toUpper();
    if (name == QLatin1String("JPG"))
        return 1;
    return name == QLatin1String("PNG") ? 2 : 0;
}

int QJNodeImageCache::inputFormatForKey(const QJNode &node, const QString &key)
{
    const QUrl url = inputUrlForKey(node, key);
    // A key with no resolvable source counts as the catch-all 4.
    if (url.isEmpty())
        return 4;
    // Only the last suffix of the URL path counts, e.g. "photo.tar.JPEG" gives 1 and a name
    // without a dot gives 4.
    const QString extension = QFileInfo(url.path()).suffix().toUpper();
    if (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG"))
        return 1;
    if (extension == QLatin1String("PNG"))
        return 2;
    return extension == QLatin1String("GIF") ? 3 : 4;
}

int QJNodeImageCache::outputFormatForKey(const QJNode &node, const QString &key)
{
    if (const int format = imageFormatForKey(node, key); format != 0)
        return format;
    // Without an explicit format only a JPEG source stays JPEG; a GIF source, for one, gives 2 and
    // the extension "png".
    return inputFormatForKey(node, key) == 1 ? 1 : 2;
}

QString QJNodeImageCache::outputExtensionForKey(const QJNode &node, const QString &key)
{
    return outputFormatForKey(node, key) == 1 ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString QJNodeImageCache::outputFilenameForKey(const QJNode &node, const QString &key)
{
    QString name = dictProperty(node, QStringLiteral("imageFilename"), key).toString();
    // A key that is not a transform, or a transform without "imageFilename", uses the key itself
    // as the stem.
    if (name.isEmpty())
        name = key == kBackgroundKey ? QStringLiteral("backgroundImage") : key;
    // E.g. key "logo" on node "n7" with PNG output gives the stem "logo" fitted to "_n7.png".
    return QJOutputFileName::fitted(name, QStringLiteral("_%1.%2").arg(node.nid(), outputExtensionForKey(node, key)));
}

QString QJNodeImageCache::imageTempPathForKey(const QJNode &node, const QString &key)
{
    const QString folder = node.tempFilesDirectory();
    // With no temp folder there is no path, and every writer below then writes nothing.
    return folder.isEmpty() ? QString()
                            : NSString::stringByAppendingPathComponent(folder, outputFilenameForKey(node, key));
}

QString QJNodeImageCache::imageLocalPathForKey(const QJNode &node, const QString &key, const QString &path)
{
    QString folder = node.filesFolderName();
    // The files folder is placed under path only when path is given and the folder is not
    // absolute, e.g. "files" under "/site" gives "/site/files/<name>".
    if (!path.isEmpty() && !folder.startsWith(QLatin1Char('/')))
        folder = NSString::stringByAppendingPathComponent(path, folder);
    return NSString::stringByAppendingPathComponent(folder, outputFilenameForKey(node, key));
}

QString QJNodeImageCache::writeUntouchedOriginalSource(const QJNode &node, const QString &source,
                                                       const QString &destination)
{
    // Each log line from the copy goes to the document log under this operation name.
    return QJUntouchedCopy::copy(source, destination, [&node](const QString &line) {
        node.logToDocument("QJNode::writeUntouchedOriginalSource", line);
    });
}

std::optional<QJBitmap> QJNodeImageCache::imageDataForKey(QJNode &node, const QString &key)
{
    // Transforms bypass the node's cache and render afresh each time; other keys reuse or fill it.
    if (const auto dict = dictForKey(node, key))
        return bitmapForDict(node, *dict);
    return bitmapForKey(node, key);
}

QString QJNodeImageCache::writeUntouchedOriginalForKey(const QJNode &node, const QString &key)
{
    const QString written =
        writeUntouchedOriginalSource(node, inputUrlForKey(node, key).toLocalFile(), imageTempPathForKey(node, key));
    return written.isNull() ? QString() : QFileInfo(written).fileName();
}

QString QJNodeImageCache::writeBitmapToPngForKey(QJNode &node, const QString &key)
{
    const auto bitmap = imageDataForKey(node, key);
    const QString path = imageTempPathForKey(node, key);
    // No bitmap, no temp folder or a failed encode gives a null string, which callers read as
    // nothing written.
    if (!bitmap || path.isEmpty() || !QJImageEncoder::writePNG(bitmap->image, path))
        return QString();
    return QFileInfo(path).fileName();
}

QString QJNodeImageCache::writeBitmapToJpgForKey(QJNode &node, const QString &key)
{
    const auto bitmap = imageDataForKey(node, key);
    const QString path = imageTempPathForKey(node, key);
    // Quality comes from the transform's "imageQuality" when it reads as an int, else 70.
    const int quality = QJValueReader::intValue(dictProperty(node, QStringLiteral("imageQuality"), key)).value_or(70);
    if (!bitmap || path.isEmpty() || !QJImageEncoder::writeJPEG(bitmap->image, path, quality))
        return QString();
    return QFileInfo(path).fileName();
}

QString QJNodeImageCache::writeImageFileForKey(QJNode &node, const QString &key)
{
    // Only a transform is encoded; every other key goes to the untouched copy.
    if (!dictForKey(node, key))
        return writeUntouchedOriginalForKey(node, key);
    return outputFormatForKey(node, key) == 1 ? writeBitmapToJpgForKey(node, key) : writeBitmapToPngForKey(node, key);
}

QString QJNodeImageCache::publishedImageSrcForKey(QJNode &node, const QString &key, const QString &path)
{
    const QString written = writeImageFileForKey(node, key);
    // No address of a file that is not there, as an image element whose render
    // failed publishes none: the value is empty, and a picture the key names
    // but that could not be written is a problem of the page.
    if (written.isNull()) {
        // A render's picture is its source's: a render of a key the page gives
        // no picture (or one refused already) is no more a problem than that key.
        QString pictureKey = key;
        // For a transform the key tested is its "imageID", or empty when that is not a string, in
        // which case nothing is reported.
        if (const auto dict = dictForKey(node, key)) {
            const QVariant source = dict->value(QStringLiteral("imageID"));
            pictureKey = isText(source) ? source.toString() : QString();
        }
        // The raw custom type is read so that a stored URL or bookmark the store no longer
        // resolves still counts as a picture the page names.
        const int given = node.custom().value(pictureKey).typeId();
        if (!pictureKey.isEmpty()
            && (bookmarkOrDictForKey(node, pictureKey).isValid() || given == QMetaType::QUrl
                || given == QMetaType::QByteArray))
            QJNodeProblems::reportUnwrittenPicture(node, key);
        return QString();
    }
    // The written name may differ from the planned one (a picture browsers
    // cannot show is published as PNG).
    const QString planned = imageLocalPathForKey(node, key, path);
    // Cuts the planned file name off to keep its folder prefix, e.g. "/site/files/logo_n7.png"
    // less "logo_n7.png" leaves "/site/files/".
    const QString folder = planned.left(planned.size() - outputFilenameForKey(node, key).size());
    return folder + QJOutputFileName::addressSegment(written);
}

std::optional<QJStyledText> QJNodeImageCache::attributedStringWithFileWrapper(const std::optional<QJFileWrapper> &wrapper)
{
    if (!wrapper)
        return std::nullopt;
    return QJStyledText::withAttachment(wrapper->attachmentValue());
}
