#pragma once

#include "nodes/QJNode.h"
#include "nodes/image/QJBitmap.h"
#include "nodes/image/QJDecodedImage.h"

#include <QByteArray>
#include <QColor>

#include <optional>

class QJImageEditOverlay;
class QJImageLayer;

// The image element: one picture of the page's document store, named by
// `imageName`, with the settings that transform it for the page (scale, box,
// rotation, border, drop shadow, output format and name, alternative text).
// The decoded picture and its transformed bitmap are cached on the element;
// `uuid` changes whenever the transformed picture may have changed, so that
// preview addresses change with it. Picked, linked, replaced by drops; cleared
// and edited only once it shows a picture. Main thread only.
class QJNodeImage : public QJNode
{
public:
    explicit QJNodeImage(Key key);
    ~QJNodeImage() override;

    const char *elementName() const override { return "Image"; }

    // Capabilities.
    bool isSelectable() const override { return false; }
    bool isPickable() const override { return templateMutable() && !isInsideLockedNode(); }
    bool isClearable() const override { return !m_imageName.isNull(); }
    bool isEditable() const override;
    bool isReplaceable() const override { return true; }
    bool isLinkable() const override { return true; }
    bool isCloudable() const override { return true; }
    QString placeholderKind() const override { return QStringLiteral("image"); }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;
    // The drop placeholder picture: the framework resource "down_arrow.png".
    static QUrl dropImageURL();

    // Settings. The numbers are plain fields; a null string is none.
    int imageScaleMode() const { return m_imageScaleMode; }
    void setImageScaleMode(int mode)
    {
        m_imageScaleMode = mode;
        didChangeValueForKey("imageScaleMode");
    }
    float imageScale() const override { return m_imageScale; }
    void setImageScale(float scale) override
    {
        m_imageScale = scale;
        didChangeValueForKey("imageScale");
    }
    bool imageMaxWidthEnable() const { return m_imageMaxWidthEnable; }
    void setImageMaxWidthEnable(bool enable)
    {
        m_imageMaxWidthEnable = enable;
        didChangeValueForKey("imageMaxWidthEnable");
    }
    bool imageMaxHeightEnable() const { return m_imageMaxHeightEnable; }
    void setImageMaxHeightEnable(bool enable)
    {
        m_imageMaxHeightEnable = enable;
        didChangeValueForKey("imageMaxHeightEnable");
    }
    float imageMaxWidth() const { return m_imageMaxWidth; }
    void setImageMaxWidth(float width)
    {
        m_imageMaxWidth = width;
        didChangeValueForKey("imageMaxWidth");
    }
    float imageMaxHeight() const { return m_imageMaxHeight; }
    void setImageMaxHeight(float height)
    {
        m_imageMaxHeight = height;
        didChangeValueForKey("imageMaxHeight");
    }
    float imageRotation() const { return m_imageRotation; }
    void setImageRotation(float degrees)
    {
        m_imageRotation = degrees;
        didChangeValueForKey("imageRotation");
    }
    float imageBorderWidth() const { return m_imageBorderWidth; }
    void setImageBorderWidth(float width)
    {
        m_imageBorderWidth = width;
        didChangeValueForKey("imageBorderWidth");
    }
    QColor imageBorderColor() const { return m_imageBorderColor; }
    void setImageBorderColor(const QColor &color)
    {
        m_imageBorderColor = color;
        didChangeValueForKey("imageBorderColor");
    }
    QColor imageShadowColor() const { return m_imageShadowColor; }
    void setImageShadowColor(const QColor &color)
    {
        m_imageShadowColor = color;
        didChangeValueForKey("imageShadowColor");
    }
    // Percent, 0 to 100.
    float imageShadowOpacity() const { return m_imageShadowOpacity; }
    void setImageShadowOpacity(float opacity)
    {
        m_imageShadowOpacity = opacity;
        didChangeValueForKey("imageShadowOpacity");
    }
    float imageShadowBlur() const { return m_imageShadowBlur; }
    void setImageShadowBlur(float blur)
    {
        m_imageShadowBlur = blur;
        didChangeValueForKey("imageShadowBlur");
    }
    float imageShadowOffsetX() const { return m_imageShadowOffsetX; }
    void setImageShadowOffsetX(float offset)
    {
        m_imageShadowOffsetX = offset;
        didChangeValueForKey("imageShadowOffsetX");
    }
    float imageShadowOffsetY() const { return m_imageShadowOffsetY; }
    void setImageShadowOffsetY(float offset)
    {
        m_imageShadowOffsetY = offset;
        didChangeValueForKey("imageShadowOffsetY");
    }
    QString imageAlt() const { return m_imageAlt; }
    void setImageAlt(const QString &alt)
    {
        m_imageAlt = alt;
        didChangeValueForKey("imageAlt");
    }
    QString imageFilename() const { return m_imageFilename; }
    void setImageFilename(const QString &name)
    {
        m_imageFilename = name;
        didChangeValueForKey("imageFilename");
    }
    // 0 keeps the stored file's format, 1 JPEG, 2 PNG.
    int imageFormat() const { return m_imageFormat; }
    void setImageFormat(int format)
    {
        m_imageFormat = format;
        didChangeValueForKey("imageFormat");
    }
    int imageQuality() const { return m_imageQuality; }
    void setImageQuality(int quality)
    {
        m_imageQuality = quality;
        didChangeValueForKey("imageQuality");
    }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &name)
    {
        m_imageName = name;
        didChangeValueForKey("imageName");
    }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid)
    {
        m_uuid = uuid;
    }
    QString cachedContentString() const { return m_cachedContentString; }
    void setCachedContentString(const QString &text)
    {
        m_cachedContentString = text;
    }
    QString contentURLString() const { return m_contentURLString; }
    void setContentURLString(const QString &text)
    {
        m_contentURLString = text;
        didChangeValueForKey("contentURLString");
    }
    QString extension() const { return m_extension; }
    void setExtension(const QString &text)
    {
        m_extension = text;
        didChangeValueForKey("extension");
    }

    // Legacy picture data or address of an old archive, moved into the store
    // by the first setPlugin that reaches one.
    QByteArray tempData() const { return m_tempData; }
    void setTempData(const QByteArray &data)
    {
        m_tempData = data;
    }
    QUrl tempURL() const { return m_tempURL; }
    void setTempURL(const QUrl &url)
    {
        m_tempURL = url;
    }

    // The picture.
    // The stored file of `imageName`; none, logged, when the store has none.
    QUrl imageURL() const;
    // The decoded picture, cached; a fresh load renews `uuid`. Its `size` is
    // the full upright size; its pixels may be a reduced decode that covers
    // the drawing, decoded again when a setting needs more.
    std::optional<QJDecodedImage> image();
    // The picture under the settings, cached; none, logged, when it cannot be made.
    std::optional<QJBitmap> transformedBitmap();
    std::optional<QJDecodedImage> cachedImage() const { return m_cachedImage; }
    std::optional<QJBitmap> cachedTransformedBitmap() const { return m_cachedTransformedBitmap; }
    // Renews `uuid` and drops the transformed picture.
    void clearCachedImage();
    // The base's caches, then the decoded and transformed pictures. The
    // overlay of an edit under way stays: it still covers the element.
    void flushCaches() override;

    // Changing the picture.
    // Stores a copy of the file and shows it; no URL empties the element. A
    // node without a page has no image store, so the address is kept pending,
    // in memory only (never archived), and imported on the first setPlugin
    // that reaches a store.
    void setImageWithUrl(const QUrl &url);
    QUrl pendingImageURL() const { return m_pendingImageURL; }
    // Scale 100 in an 800 by 800 box, both limits on (after a drop).
    void autoScale();
    void clear() override;
    void setPlugin(const std::shared_ptr<QJPagePlugin> &plugin) override;
    // Moves legacy data into the store.
    void rebaseImage();
    // Writes the legacy data as a PNG file at `imageTempPath`; its file URL, or none.
    QUrl writeStoredDataToTemp();

    // Editing in place, with the overlay the editor's factory makes.
    void setEditing(bool editing) override;
    std::shared_ptr<QJImageEditOverlay> nodeImageEditView() const { return m_nodeImageEditView; }
    // The overlay's own removal after it hid.
    void imageEditingViewDone();
    void updateEditingView() override {}
    // The transformed picture's height; 100 without one. The width is not used.
    float heightWithWidth(float width) const override;

    // Values by key path.
    const QJNodeFieldTable &fieldTable() const override;
    void setValueForKeyPath(const QVariant &value, const QString &keyPath) override;
    static bool isImageKey(const QString &keyPath);

    // Images for the document store.
    std::optional<QStringList> images() const override;
    int clearBrokenImages() override;

    // Output file names (QJNodeImageOutput.cpp).
    // 1 JPEG, 2 PNG, 3 GIF, 4 anything else, by the stored name's extension.
    int inputFormat() const;
    // 1 JPEG, 2 PNG.
    int outputFormat() const;
    QString outputExtension() const;
    QString outputFilename() const;
    // The output file in the page's temporary files folder; each call is logged.
    QString imageTempPath() const;
    // The output file as the published page addresses it.
    QString imageLocalPath() const;
    // Whether publishing may copy the stored file as it is.
    bool isVirgin();
    // Writes the output file; answers the name written (an untouched picture
    // browsers cannot show is published as PNG under a ".png" name), or null.
    QString writeImageFile();
    QString writeUntouchedOriginal();
    bool writeBitmapToPng();
    bool writeBitmapToJpg();

    // Markup.
    // The opening anchor of the element's link; null without a named link.
    QString linkString() const;
    QString innerHTML() const override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;
    QString innerPreview() override;
    QString previewHTML() override;
    QString commentHTML() const override;
    QString mezClass() const override { return QJNode::mezClass() + QStringLiteral(" node"); }
    QString tag() const override { return QStringLiteral("content"); }
    QString cssEach() override { return QString(); }
    QString jsEach() override { return QString(); }
    bool requiresPhp() const override { return isClouded(); }
    bool requiresPhpSession() const override { return false; }
    bool requiresPhpBuffer() const override { return false; }

    // Cloud mode: the linked item's addresses and its picture's address
    // ("<address>/image.<extension>"; none without both, or when the extension
    // or post id is no safe picture name). Nothing is fetched.
    QString jsonURLString() const;
    QString postId() const;
    QString cloudContent() const;

    // Archive and the block property-list form (QJNodeImageArchive.cpp).
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;
    QVariantMap plistEncodedDictionary() const override;

private:
    // The line also goes to the fatal-error hook.
    void reportToDocument(const char *operation, const QString &message) const;
    // Copies the settings into a layer, in the order the renderer takes them.
    void applySettings(QJImageLayer &layer) const;
    // The size a picture of this size is drawn at under the settings.
    QSizeF drawnSize(QSize picture) const;
    // Whether the decoded pixels are large enough for the current settings.
    bool cachedImageCovers() const;
    // Drops the inner cache and schedules a refresh after a picture change.
    void pictureChanged();
    void attachOverlay();
    void detachOverlay();

    QString m_imageName;
    QByteArray m_tempData;
    QUrl m_tempURL;
    std::optional<QJDecodedImage> m_cachedImage;
    std::optional<QJBitmap> m_cachedTransformedBitmap;
    std::shared_ptr<QJImageEditOverlay> m_nodeImageEditView;
    int m_imageScaleMode = 0;
    float m_imageScale = 100;
    bool m_imageMaxWidthEnable = true;
    bool m_imageMaxHeightEnable = true;
    float m_imageMaxWidth = 800;
    float m_imageMaxHeight = 800;
    float m_imageRotation = 0;
    float m_imageBorderWidth = 0;
    QColor m_imageBorderColor;
    QColor m_imageShadowColor;
    float m_imageShadowOpacity = 0;
    float m_imageShadowBlur = 0;
    float m_imageShadowOffsetX = 0;
    float m_imageShadowOffsetY = 0;
    QString m_imageAlt;
    QString m_imageFilename;
    int m_imageFormat = 0;
    int m_imageQuality = 70;
    QString m_uuid;
    QString m_cachedContentString;
    QString m_contentURLString;
    QString m_extension;

    QUrl m_pendingImageURL;
};
