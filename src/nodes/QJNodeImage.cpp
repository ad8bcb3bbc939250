/*
 * The image element: it keeps a picture as a name in the document's store, resolves that name to a
 * file, decodes it only as large as its settings will draw it, and caches both the decoded pixels
 * and the transformed bitmap built from them. A new picture, a settings change or the end of an
 * edit drops these caches and renews the id stamped on the next bitmap. A picture given before the
 * element has a store waits in the pending address or the stored data and address; setPlugin
 * imports it once a store is reachable. Editing shows an overlay over the page's main wrapper, and
 * key-path writes go through the field table and setValueForKeyPath, which decide what is
 * refreshed.
 */
#include "nodes/QJNodeImage.h"

#include "foundation/QJLog.h"
#include "host/RMUUID.h"
#include "nodes/QJCairnsImageSaving.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJImageEditOverlay.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJImageEncoder.h"
#include "nodes/image/QJImageLayer.h"

#include <QFileInfo>

namespace {

// Operation names passed to logToDocument, so each log line shows which method wrote it.
const char *const imageOperation = "QJNodeImage::image";
const char *const transformOperation = "QJNodeImage::transformedBitmap";
const char *const rebaseOperation = "QJNodeImage::rebaseImage";
const char *const writeTempOperation = "QJNodeImage::writeStoredDataToTemp";

// The settings a key path may change; each change may change the picture.
const QStringList &imageKeys()
{
    // Built once, on the first call. Only these names take the image path of setValueForKeyPath;
    // every other key path, including the cloud-drop fields of the table, goes to QJNode
    // unchanged.
    static const QStringList keys = {
        QStringLiteral("imageScale"),         QStringLiteral("imageScaleMode"),
        QStringLiteral("imageMaxWidthEnable"), QStringLiteral("imageMaxHeightEnable"),
        QStringLiteral("imageMaxWidth"),      QStringLiteral("imageMaxHeight"),
        QStringLiteral("imageRotation"),      QStringLiteral("imageBorderWidth"),
        QStringLiteral("imageBorderColor"),   QStringLiteral("imageShadowColor"),
        QStringLiteral("imageShadowOpacity"), QStringLiteral("imageShadowBlur"),
        QStringLiteral("imageShadowOffsetX"), QStringLiteral("imageShadowOffsetY"),
        QStringLiteral("imageAlt"),           QStringLiteral("imageFilename"),
        QStringLiteral("imageFormat"),        QStringLiteral("imageQuality"),
        QStringLiteral("imageName"),
    };
    return keys;
}

// Unchecked cast: the caller must pass a QJNodeImage. The accessors of this class's field table
// are its callers.
const QJNodeImage &asImage(const QJNode &node)
{
    return static_cast<const QJNodeImage &>(node);
}

QJNodeImage &asImage(QJNode &node)
{
    return static_cast<QJNodeImage &>(node);
}

// A null text reads as none, while an empty but non-null text stays a value: QString() gives an
// invalid QVariant, and QString("") gives a QVariant holding "".
QVariant stringOrNone(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// An invalid colour reads as none through a key path, as a cleared colour field does.
QVariant colourOrNone(const QColor &colour)
{
    return colour.isValid() ? QVariant(colour) : QVariant();
}

} // namespace

// Both image colours start opaque black, like the node's own colour fields; setClouded(false) is
// called explicitly.
QJNodeImage::QJNodeImage(Key key)
    : QJNode(key), m_imageBorderColor(opaqueBlack()), m_imageShadowColor(opaqueBlack())
{
    setClouded(false);
}

QJNodeImage::~QJNodeImage()
{
    // A page closed mid-edit must not leave the overlay over the next page.
    detachOverlay();
}

// The cast lets image() fill its caches from a const method.
bool QJNodeImage::isEditable() const
{
    // An edit under way can always be ended, even when its picture went away.
    if (editing())
        return true;
    // Loading is a cache fill, not a change of the element.
    return const_cast<QJNodeImage *>(this)->image().has_value();
}

QString QJNodeImage::defaultControlsFile()
{
    return QStringLiteral("defaultImageControls");
}

QVariantMap QJNodeImage::defaultControls() const
{
    return classDefaultControls<QJNodeImage>();
}

// Resolved once per process: the file address of the framework resource "down_arrow.png".
QUrl QJNodeImage::dropImageURL()
{
    static const QUrl url =
        QUrl::fromLocalFile(QJFrameworkResources::pathForResource(QStringLiteral("down_arrow"), QStringLiteral("png")));
    return url;
}

// Always logs. When the document store exists, it also shows the message as a fatal log; without a
// store, only the log line remains.
void QJNodeImage::reportToDocument(const char *operation, const QString &message) const
{
    logToDocument(operation, message);
    if (const auto store = sandwichController())
        store->displayFatalLog(message);
}

// The picture ----------------------------------------------------------------------------

QUrl QJNodeImage::imageURL() const
{
    // A null name means no picture and returns an empty address without a report. A missing store
    // and an unknown name both give an empty address and a report.
    if (m_imageName.isNull())
        return QUrl();
    const auto store = sandwichController();
    const QUrl url = store ? store->urlForFilename(m_imageName) : QUrl();
    if (url.isEmpty())
        reportToDocument(nullptr, QStringLiteral("No URL can be found for the image %1").arg(m_imageName));
    return url;
}

// A throwaway layer holding the current settings measures how large a picture of the given size
// would be drawn.
QSizeF QJNodeImage::drawnSize(QSize picture) const
{
    QJImageLayer layer;
    applySettings(layer);
    return layer.pictureDrawnSize(QSizeF(picture));
}

// The cached pixels are reused when they are the full picture, or when they are at least the drawn
// size. For example, a 4000x3000 photo decoded to 1000x750 covers a drawing of 800x600. If the
// settings are raised to 2000x1500, it no longer covers, and image() decodes again.
bool QJNodeImage::cachedImageCovers() const
{
    if (!m_cachedImage)
        return false;
    const QSize pixels = m_cachedImage->pixels.size();
    if (pixels == m_cachedImage->size)
        return true;
    const QSizeF drawn = drawnSize(m_cachedImage->size);
    return pixels.width() >= drawn.width() && pixels.height() >= drawn.height();
}

std::optional<QJDecodedImage> QJNodeImage::image()
{
    if (m_imageName.isNull())
        return std::nullopt;
    if (cachedImageCovers())
        return m_cachedImage;
    const QUrl url = imageURL();
    // The decoder is made before the address is checked; an empty address gives an empty path, and
    // both cases are refused below.
    const QJImageDecoder decoder = QJImageDecoder::forFile(url.toLocalFile());
    if (url.isEmpty() || !decoder.hasSource()) {
        logToDocument(imageOperation, QStringLiteral("Could not create an image source. This is likely a sign of "
                                                     "image file corruption. (imagenode:image)"));
        return std::nullopt;
    }
    // Pixels only as large as the drawing needs (a JPEG decodes at 1/2, 1/4 or
    // 1/8): a page of photos fits in memory. A larger drawing decodes again.
    // The decoder falls back to the bounded thumbnail itself; none means neither worked.
    m_cachedImage = decoder.decode(drawnSize(decoder.uprightSize()));
    if (!m_cachedImage) {
        logToDocument(imageOperation,
                      QStringLiteral("Could not create an image reference.  The most likely cause is that you have "
                                     "run out of memory because of the size or number of images on this page. "
                                     "(imagenode:image)"));
        return std::nullopt;
    }
    // A fresh decode drops the transformed bitmap made from the older pixels and draws a new id;
    // it leaves the just-decoded m_cachedImage in place.
    clearCachedImage();
    return m_cachedImage;
}

// drawnSize and transformedBitmap both use this, so the decode size and the drawn bitmap follow
// the same settings.
void QJNodeImage::applySettings(QJImageLayer &layer) const
{
    layer.setImageScaleMode(m_imageScaleMode);
    layer.setImageScale(m_imageScale);
    layer.setImageMaxWidthEnable(m_imageMaxWidthEnable);
    layer.setImageMaxHeightEnable(m_imageMaxHeightEnable);
    layer.setImageMaxWidth(m_imageMaxWidth);
    layer.setImageMaxHeight(m_imageMaxHeight);
    layer.setImageRotation(m_imageRotation);
    layer.setImageBorderWidth(m_imageBorderWidth);
    layer.setImageBorderColor(m_imageBorderColor);
    layer.setImageShadowColor(m_imageShadowColor);
    // The layer's shadow alpha is in percent too.
    layer.setImageShadowAlpha(m_imageShadowOpacity);
    layer.setImageShadowBlur(m_imageShadowBlur);
    layer.setImageShadowOffsetX(m_imageShadowOffsetX);
    layer.setImageShadowOffsetY(m_imageShadowOffsetY);
}

std::optional<QJBitmap> QJNodeImage::transformedBitmap()
{
    if (m_imageName.isNull())
        return std::nullopt;
    // image() runs before the cached bitmap is checked. If it decodes again, clearCachedImage has
    // already dropped that bitmap, so the check below misses and a new bitmap is built.
    const auto picture = image();
    if (!picture) {
        logToDocument(transformOperation, QStringLiteral("an image name exists but no image appears to exist"));
        return std::nullopt;
    }
    if (m_cachedTransformedBitmap)
        return m_cachedTransformedBitmap;
    QJImageLayer layer;
    applySettings(layer);
    layer.setImage(picture);
    auto bitmap = layer.transformedBitmap();
    if (!bitmap) {
        logToDocument(transformOperation, QStringLiteral("an image exists but no transformed image could be created"));
        return std::nullopt;
    }
    // The bitmap carries the id current when it was made; clearCachedImage replaces that id, so a
    // later bitmap never shares it.
    bitmap->uuid = m_uuid;
    m_cachedTransformedBitmap = bitmap;
    return m_cachedTransformedBitmap;
}

// Despite the name, this keeps the decoded pixels. It only drops the transformed bitmap and draws
// a new id.
void QJNodeImage::clearCachedImage()
{
    m_uuid = RMUUID::UUID().UUIDString();
    m_cachedTransformedBitmap.reset();
}

// The base caches go first, then both picture caches; clearCachedImage then renews the id.
void QJNodeImage::flushCaches()
{
    QJNode::flushCaches();
    m_cachedImage.reset();
    m_cachedTransformedBitmap.reset();
    clearCachedImage();
}

// The width is ignored. The height is the transformed bitmap's pixel height, or 100 when there is
// no picture or no bitmap.
float QJNodeImage::heightWithWidth(float) const
{
    // The caches fill here as anywhere else; the element itself does not change.
    auto &self = const_cast<QJNodeImage &>(*this);
    if (!self.image())
        return 100.0f;
    const auto bitmap = self.transformedBitmap();
    return bitmap ? float(bitmap->image.height()) : 100.0f;
}

// Changing the picture -------------------------------------------------------------------

void QJNodeImage::pictureChanged()
{
    // Drops the decoded and transformed caches and the cached markup, then asks for a refresh so
    // the page draws the new picture.
    flushCaches();
    flushInnerCache();
    setNeedsRefresh();
}

// Clears the stored data and address first, so a later rebaseImage does not import them again. An
// empty address just clears the picture.
void QJNodeImage::setImageWithUrl(const QUrl &url)
{
    m_tempData = QByteArray();
    m_tempURL = QUrl();
    m_imageName = QString();
    m_cachedTransformedBitmap.reset();
    m_cachedImage.reset();
    if (!url.isEmpty()) {
        // The store is asked for only when a plugin is set. Without a store, the address waits in
        // m_pendingImageURL, and nothing is refreshed until setPlugin imports it.
        const auto store = plugin() ? sandwichController() : nullptr;
        if (!store) {
            QJLog::line(QStringLiteral("Adding an image but don't yet have a file to add it to"));
            m_pendingImageURL = url;
            return;
        }
        m_pendingImageURL = QUrl();
        m_imageName = store->addImage(url);
        // A failed import is reported and returns before pictureChanged. The name stays null, and
        // the caches were already reset above.
        if (m_imageName.isNull()) {
            reportToDocument(nullptr, QStringLiteral("Attempted to add an image but nothing was returned"));
            return;
        }
    }
    pictureChanged();
    // A new picture mid-edit: the overlay shows it at once.
    if (m_nodeImageEditView)
        m_nodeImageEditView->refresh();
}

// Writes the fields directly: no cache is flushed and no refresh is asked for, so the caller must
// do both.
void QJNodeImage::autoScale()
{
    m_imageScale = 100;
    m_imageMaxWidth = 800;
    m_imageMaxHeight = 800;
    m_imageMaxWidthEnable = true;
    m_imageMaxHeightEnable = true;
}

// Drops the name and both caches, then refreshes; the file stays in the store.
void QJNodeImage::clear()
{
    logToDocument("QJNodeImage::clear", QStringLiteral("image node: clear"));
    logToDocument("QJNodeImage::clear", QStringLiteral("image node: old image name : %1").arg(m_imageName));
    m_imageName = QString();
    m_cachedTransformedBitmap.reset();
    m_cachedImage.reset();
    pictureChanged();
}

// The base plugin is set only when it differs, but the rebase and the pending import run on every
// call.
void QJNodeImage::setPlugin(const std::shared_ptr<QJPagePlugin> &plugin)
{
    if (plugin != this->plugin())
        QJNode::setPlugin(plugin);
    rebaseImage();
    // A copy: importing clears the pending address.
    if (const QUrl pending = m_pendingImageURL; !pending.isEmpty() && plugin && sandwichController())
        setImageWithUrl(pending);
}

// Stored data wins over a stored address. setImageWithUrl clears both temp fields itself; when no
// store is reachable yet, the address it gets becomes the pending one.
void QJNodeImage::rebaseImage()
{
    if (m_tempURL.isEmpty() && m_tempData.isNull())
        return;
    if (!m_tempData.isNull()) {
        logToDocument(rebaseOperation, QStringLiteral("image node : rebase : stored data"));
        const QUrl written = writeStoredDataToTemp();
        // On a failed write, the temp fields are kept and the picture stays empty.
        if (written.isEmpty()) {
            reportToDocument(nullptr, QStringLiteral("An image with Cairns 1 data failed to write data to a file.  "
                                                     "This will result in an empty image"));
            return;
        }
        setImageWithUrl(written);
    } else {
        setImageWithUrl(m_tempURL);
    }
    m_tempData = QByteArray();
    m_tempURL = QUrl();
}

// Decodes the stored bytes at full size and writes them as a PNG to a temporary path. Each failing
// step reports to the document and returns an empty address.
QUrl QJNodeImage::writeStoredDataToTemp()
{
    const auto fail = [this](const char *message) {
        reportToDocument(writeTempOperation, QString::fromLatin1(message));
        return QUrl();
    };
    if (m_tempData.isEmpty())
        return fail("trying to write stored data that doesn't exist. something went horribly wrong");
    const QString path = imageTempPath();
    if (path.isEmpty())
        return fail("Could not create a temporary image path to store image file");
    const auto picture = QJImageDecoder::forData(m_tempData).decode();
    if (!picture)
        return fail("Could not create a bitmap of the image file");
    // Both the writer's result and the file's existence must hold.
    if (!QJImageEncoder::writePNG(picture->pixels, path) || !QFileInfo::exists(path))
        return fail("PNG file failed to write during image save.");
    const QUrl url = QUrl::fromLocalFile(path);
    if (!url.isValid())
        return fail("Could not create a file URL from temp image path.");
    return url;
}

// Editing in place -----------------------------------------------------------------------

void QJNodeImage::attachOverlay()
{
    // The overlay is sized to the page's main wrapper, or to an empty rectangle without a plugin.
    // If no overlay can be made, nothing is attached.
    const auto self = std::static_pointer_cast<QJNodeImage>(shared_from_this());
    m_nodeImageEditView = QJImageEditOverlay::overlayWithNode(self);
    if (!m_nodeImageEditView)
        return;
    const auto page = plugin();
    m_nodeImageEditView->setFrame(page ? page->mainWrapperBounds() : QRectF());
    m_nodeImageEditView->bind(self);
    m_nodeImageEditView->followSuperviewSize();
    m_nodeImageEditView->attachToMainWrapperView(page);
    m_nodeImageEditView->bind(self);
    m_nodeImageEditView->show();
}

void QJNodeImage::detachOverlay()
{
    // The member is cleared before hide and remove run, so a call during them finds no overlay. A
    // second call does nothing.
    if (const auto overlay = std::exchange(m_nodeImageEditView, nullptr)) {
        overlay->hide();
        overlay->remove();
    }
}

// Acts only when the editing state really changes. Starting an edit attaches the overlay. Ending
// one renews the id, drops the cached markup, schedules a refresh after 0.75 on the refresh timer,
// removes the overlay, and empties the mez element when the editor still has it.
void QJNodeImage::setEditing(bool editing)
{
    const bool before = QJNode::editing();
    QJNode::setEditing(editing);
    if (QJNode::editing() == before)
        return;
    if (editing) {
        attachOverlay();
        return;
    }
    clearCachedImage();
    // The cached markup holds the picture's address from before the edit:
    // the refresh must draw the settings and the rotation the edit left.
    flushInnerCache();
    std::weak_ptr<QJNode> weak = shared_from_this();
    // A weak pointer, so the timer neither keeps a closed node alive nor touches it after it is
    // gone.
    refreshTimer().schedule(0.75, [weak] {
        if (const auto node = weak.lock())
            node->refresh();
    });
    detachOverlay();
    const auto editor = plugin() ? nodeController() : nullptr;
    if (editor && editor->hasElement(mezElementId()))
        editor->replaceInnerHTML(mezElementId(), QString());
}

// Removes the overlay from view but keeps the pointer; detachOverlay or the destructor clears it.
void QJNodeImage::imageEditingViewDone()
{
    if (m_nodeImageEditView)
        m_nodeImageEditView->remove();
}

// Values ---------------------------------------------------------------------------------

bool QJNodeImage::isImageKey(const QString &keyPath)
{
    return imageKeys().contains(keyPath);
}

// One table, built on the first call and shared by every image node, chained to the base node's
// table. The drawing settings are Settable and PlistForm. imageName and the cloud-drop fields are
// only Settable. uuid is readable but never set by key path.
const QJNodeFieldTable &QJNodeImage::fieldTable() const
{
    using Field = QJNodeField;
    constexpr unsigned Settable = Field::Settable;
    constexpr unsigned PlistForm = Field::PlistForm;
    static const QJNodeFieldTable table(&baseFieldTable(), [] {
        std::vector<Field> fields;
#define QJ_IMAGE_FIELD(name, Setter, Kind, Flags, toValue, fromValue) \
    fields.push_back({QStringLiteral(#name), QJNodeFieldKind::Kind, (Flags), \
                      [](const QJNode &node) { return toValue(asImage(node).name()); }, \
                      [](QJNode &node, const QVariant &value) { asImage(node).Setter(fromValue); }});
        // Each entry's getter wraps the accessor's result with toValue. Its setter receives a
        // value already converted to the field's kind and passes fromValue to the setter.
        QJ_IMAGE_FIELD(imageScaleMode, setImageScaleMode, Int, Settable | PlistForm, QVariant, value.toInt())
        QJ_IMAGE_FIELD(imageScale, setImageScale, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageMaxWidthEnable, setImageMaxWidthEnable, Bool, Settable | PlistForm, QVariant,
                       value.toBool())
        QJ_IMAGE_FIELD(imageMaxHeightEnable, setImageMaxHeightEnable, Bool, Settable | PlistForm, QVariant,
                       value.toBool())
        QJ_IMAGE_FIELD(imageMaxWidth, setImageMaxWidth, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageMaxHeight, setImageMaxHeight, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageRotation, setImageRotation, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageBorderWidth, setImageBorderWidth, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageBorderColor, setImageBorderColor, Color, Settable | PlistForm, colourOrNone,
                       value.value<QColor>())
        QJ_IMAGE_FIELD(imageShadowColor, setImageShadowColor, Color, Settable | PlistForm, colourOrNone,
                       value.value<QColor>())
        QJ_IMAGE_FIELD(imageShadowOpacity, setImageShadowOpacity, Real, Settable | PlistForm, QVariant,
                       value.toFloat())
        QJ_IMAGE_FIELD(imageShadowBlur, setImageShadowBlur, Real, Settable | PlistForm, QVariant, value.toFloat())
        QJ_IMAGE_FIELD(imageShadowOffsetX, setImageShadowOffsetX, Real, Settable | PlistForm, QVariant,
                       value.toFloat())
        QJ_IMAGE_FIELD(imageShadowOffsetY, setImageShadowOffsetY, Real, Settable | PlistForm, QVariant,
                       value.toFloat())
        QJ_IMAGE_FIELD(imageAlt, setImageAlt, String, Settable | PlistForm, stringOrNone, value.toString())
        QJ_IMAGE_FIELD(imageFilename, setImageFilename, String, Settable | PlistForm, stringOrNone, value.toString())
        QJ_IMAGE_FIELD(imageFormat, setImageFormat, Int, Settable | PlistForm, QVariant, value.toInt())
        QJ_IMAGE_FIELD(imageQuality, setImageQuality, Int, Settable | PlistForm, QVariant, value.toInt())
        // Undo puts back an earlier picture by its stored name.
        QJ_IMAGE_FIELD(imageName, setImageName, String, Settable, stringOrNone, value.toString())
        // A cloud drop sets the item's address, extension and cached copy by key path.
        QJ_IMAGE_FIELD(contentURLString, setContentURLString, String, Settable, stringOrNone, value.toString())
        QJ_IMAGE_FIELD(extension, setExtension, String, Settable, stringOrNone, value.toString())
        QJ_IMAGE_FIELD(cachedContentString, setCachedContentString, String, Settable, stringOrNone,
                       value.toString())
        QJ_IMAGE_FIELD(uuid, setUuid, String, 0, stringOrNone, value.toString())
#undef QJ_IMAGE_FIELD
        return fields;
    }());
    return table;
}

// Non-image keys go straight to QJNode. During an edit, a setting other than the name is stored
// without a page refresh and shown in the overlay only. Outside an edit, the id is renewed first;
// a name change also drops the decoded caches and then refreshes the whole picture.
void QJNodeImage::setValueForKeyPath(const QVariant &value, const QString &keyPath)
{
    if (!isImageKey(keyPath)) {
        QJNode::setValueForKeyPath(value, keyPath);
        return;
    }
    const bool isName = keyPath == QLatin1String("imageName");
    if (editing() && !isName) {
        setValueWithoutRefreshForKeyPath(value, keyPath);
        if (m_nodeImageEditView)
            m_nodeImageEditView->refresh();
        return;
    }
    // A picture put back mid-edit (an undo) is loaded as outside an edit, so
    // the element does not keep the old decoded picture; the overlay shows it.
    clearCachedImage();
    if (isName) {
        m_cachedTransformedBitmap.reset();
        m_cachedImage.reset();
    }
    QJNode::setValueForKeyPath(value, keyPath);
    if (isName) {
        pictureChanged();
        if (m_nodeImageEditView)
            m_nodeImageEditView->refresh();
    }
}

// Images for the document store ----------------------------------------------------------

std::optional<QStringList> QJNodeImage::images() const
{
    // An element without a picture lists nothing, but is no unknown node
    // (none would stop the store from pruning anything).
    std::optional<QStringList> names = QJNode::images();
    // Adds the element's own name in front when the base returns a list and does not already hold
    // it. A base result of none stays none.
    if (names && !m_imageName.isNull() && !names->contains(m_imageName))
        names->prepend(m_imageName);
    return names;
}

int QJNodeImage::clearBrokenImages()
{
    // Counts the custom images cleared, plus one when the element's own name has no address in the
    // store or there is no store.
    int cleared = clearBrokenCustomImages();
    if (m_imageName.isNull())
        return cleared;
    const auto store = sandwichController();
    if (store && !store->urlForFilename(m_imageName).isEmpty())
        return cleared;
    logToDocument("QJNodeImage::clearBrokenImages",
                  QStringLiteral("Clearing a broken image. Detail: Image Node Filename = %1").arg(m_imageName));
    m_imageName = QString();
    return cleared + 1;
}
