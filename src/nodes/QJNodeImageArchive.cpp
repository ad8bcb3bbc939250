// The image element's keyed archive, its legacy forms and its block
// property-list form.

#include "nodes/QJNodeImage.h"

#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJOpaqueArchivedObject.h"
#include "host/RMColor.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/image/QJImageDecoder.h"

namespace {

// Every log line written while encoding carries this operation name.
const char *const encodeOperation = "QJNodeImage::encodeWithCoder";

// Most derived class first. classChain answers this list, and the registry is keyed by it, so the
// two always agree.
QStringList imageChain()
{
    return {QStringLiteral("QJNodeImage"), QStringLiteral("QJNode"), QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool imageClassRegistered = [] {
    // The check keeps the class from registering twice. The factory builds a fresh node through
    // QJNode::make, and initWithCoder then fills it.
    auto &registry = QJArchiveClassRegistry::shared();
    if (!registry.isRegistered(QStringLiteral("QJNodeImage")))
        registry.registerClass(imageChain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeImage>());
        });
    return true;
}();

void encodeString(QJKeyedArchiver &coder, const QString &value, const char *key)
{
    // A null string leaves the key out, so initWithCoder reads it back as null. An empty but
    // non-null string is still written.
    if (!value.isNull())
        coder.encodeObject(QVariant(value), key);
}

void encodeColour(QJKeyedArchiver &coder, const QColor &colour, const char *key)
{
    // An invalid colour is written as an empty value, so the key is present but holds nothing.
    coder.encodeObject(colour.isValid() ? QVariant(colour) : QVariant(), key);
}

float readFloat(QJKeyedUnarchiver &coder, const char *key, float absent)
{
    // An absent or unreadable key gives `absent`. The double read is narrowed to float.
    return float(QJArchiveReads::readDouble(coder, key).value_or(absent));
}

// The first data in an archived picture object of an old version that decodes
// as a picture: its image representations keep their bytes a few levels down.
QByteArray pictureDataIn(const QVariant &value, int depth)
{
    // Bounds the recursion at nine levels, so a deeply nested archive cannot run the search down
    // without end.
    if (depth > 8)
        return QByteArray();
    // Bytes count only when the decoder finds a picture source in them. Other bytes answer null so
    // the search goes on to the next value.
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray data = value.toByteArray();
        return QJImageDecoder::forData(data).hasSource() ? data : QByteArray();
    }
    // Depth first, in list order; the first match wins.
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            if (QByteArray data = pictureDataIn(item, depth + 1); !data.isNull())
                return data;
        }
        return QByteArray();
    }
    // A QVariantMap iterates in key order, so among maps the match found is the one under the
    // smallest key.
    if (value.typeId() == QMetaType::QVariantMap) {
        for (const QVariant &item : value.toMap()) {
            if (QByteArray data = pictureDataIn(item, depth + 1); !data.isNull())
                return data;
        }
        return QByteArray();
    }
    // Objects of classes unknown to the registry arrive opaque; their keyed values are searched
    // like a map's.
    if (const auto object = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(value)) {
        for (const auto &[key, item] : object->keys()) {
            if (QByteArray data = pictureDataIn(item, depth + 1); !data.isNull())
                return data;
        }
    }
    return QByteArray();
}

} // namespace

QStringList QJNodeImage::classChain() const
{
    return imageChain();
}

void QJNodeImage::encodeWithCoder(QJKeyedArchiver &coder) const
{
    logToDocument(encodeOperation, QStringLiteral("image node : encode with coder : %1").arg(description()));
    logToDocument(encodeOperation, QStringLiteral("image node : encode with coder : coder : QJKeyedArchiver(%1)")
                                       .arg(quintptr(&coder), 0, 16));
    // The base writes its own keys first; the settings follow.
    QJNode::encodeWithCoder(coder);
    // Integers are written as 32-bit values.
    coder.encodeObject(QVariant(qint32(m_imageScaleMode)), "imageScaleMode");
    coder.encodeObject(QVariant(m_imageScale), "imageScale");
    coder.encodeObject(QVariant(m_imageMaxWidthEnable), "imageMaxWidthEnable");
    coder.encodeObject(QVariant(m_imageMaxHeightEnable), "imageMaxHeightEnable");
    coder.encodeObject(QVariant(m_imageMaxWidth), "imageMaxWidth");
    coder.encodeObject(QVariant(m_imageMaxHeight), "imageMaxHeight");
    coder.encodeObject(QVariant(m_imageRotation), "imageRotation");
    coder.encodeObject(QVariant(m_imageBorderWidth), "imageBorderWidth");
    encodeColour(coder, m_imageBorderColor, "imageBorderColor");
    encodeColour(coder, m_imageShadowColor, "imageShadowColor");
    coder.encodeObject(QVariant(m_imageShadowOpacity), "imageShadowOpacity");
    coder.encodeObject(QVariant(m_imageShadowBlur), "imageShadowBlur");
    coder.encodeObject(QVariant(m_imageShadowOffsetX), "imageShadowOffsetX");
    coder.encodeObject(QVariant(m_imageShadowOffsetY), "imageShadowOffsetY");
    // The cloud flag is read from the base and stored under "enableCloud".
    coder.encodeObject(QVariant(isClouded()), "enableCloud");
    encodeString(coder, m_contentURLString, "contentURLString");
    encodeString(coder, m_extension, "extension");
    encodeString(coder, m_cachedContentString, "cachedContentString");
    coder.encodeObject(QVariant(qint32(m_imageFormat)), "imageFormat");
    coder.encodeObject(QVariant(qint32(m_imageQuality)), "imageQuality");
    encodeString(coder, m_imageAlt, "imageAlt");
    encodeString(coder, m_imageFilename, "imageFilename");
    if (!m_imageName.isNull()) {
        coder.encodeObject(QVariant(m_imageName), "imageName");
        logToDocument(encodeOperation, QStringLiteral("image node : encode with coder : image name : %1").arg(m_imageName));
    }
    if (!m_tempData.isNull()) {
        // Legacy bytes not yet moved into the store go back under the key initWithCoder reads as
        // legacy data, so they survive a save and reload.
        coder.encodeBytes(m_tempData, "tiffRepresentation");
        logToDocument(encodeOperation,
                      QStringLiteral("image node : encode with coder : image data : %1").arg(m_tempData.size()));
    }
    if (!m_tempURL.isEmpty()) {
        // On reading, an archive that holds "imageURL" but no "imageName" is refused by
        // initWithCoder.
        coder.encodeObject(QVariant(m_tempURL), "imageURL");
        logToDocument(encodeOperation,
                      QStringLiteral("image node : encode with coder : image url : %1").arg(m_tempURL.toString()));
    }
}

bool QJNodeImage::initWithCoder(QJKeyedUnarchiver &coder)
{
    QJNode::initWithCoder(coder);
    // An absent mode reads as 0.
    m_imageScaleMode = QJArchiveReads::readInt(coder, "imageScaleMode").value_or(0);
    // Every writer writes the scale; an archive without it keeps the
    // constructor's 100 rather than a scale that hides the picture.
    m_imageScale = readFloat(coder, "imageScale", m_imageScale);
    // The limits are read only when their enable flag is stored; otherwise the constructor's on
    // and 800 stay. A flag stored without its size leaves the size 0.
    if (const auto enable = QJArchiveReads::readBool(coder, "imageMaxWidthEnable")) {
        m_imageMaxWidthEnable = *enable;
        m_imageMaxWidth = readFloat(coder, "imageMaxWidth", 0);
    }
    if (const auto enable = QJArchiveReads::readBool(coder, "imageMaxHeightEnable")) {
        m_imageMaxHeightEnable = *enable;
        m_imageMaxHeight = readFloat(coder, "imageMaxHeight", 0);
    }
    m_imageRotation = readFloat(coder, "imageRotation", 0);
    m_imageBorderWidth = readFloat(coder, "imageBorderWidth", 0);
    m_imageBorderColor = QJArchiveReads::readColour(coder, "imageBorderColor");
    m_imageShadowColor = QJArchiveReads::readColour(coder, "imageShadowColor");
    // The older key holds a fraction and wins over the newer percentage: 0.4 becomes 40.
    if (const auto alpha = QJArchiveReads::readDouble(coder, "imageShadowAlpha"))
        m_imageShadowOpacity = float(*alpha * 100);
    else
        m_imageShadowOpacity = readFloat(coder, "imageShadowOpacity", 0);
    m_imageShadowBlur = readFloat(coder, "imageShadowBlur", 0);
    m_imageShadowOffsetX = readFloat(coder, "imageShadowOffsetX", 0);
    m_imageShadowOffsetY = readFloat(coder, "imageShadowOffsetY", 0);
    // An absent flag leaves the element unclouded.
    setClouded(QJArchiveReads::readBool(coder, "enableCloud").value_or(false));
    m_contentURLString = QJArchiveReads::readString(coder, "contentURLString").value_or(QString());
    m_extension = QJArchiveReads::readString(coder, "extension").value_or(QString());
    m_cachedContentString = QJArchiveReads::readString(coder, "cachedContentString").value_or(QString());
    m_imageFormat = QJArchiveReads::readInt(coder, "imageFormat").value_or(0);
    m_imageQuality = QJArchiveReads::readInt(coder, "imageQuality").value_or(0);
    // Absent (0) or any quality up to 24 becomes 95: a stored 20 reads as 95, a stored 70 stays
    // 70.
    if (m_imageQuality <= 24)
        m_imageQuality = 95;
    m_imageAlt = QJArchiveReads::readString(coder, "imageAlt").value_or(QString());
    m_imageFilename = QJArchiveReads::readString(coder, "imageFilename").value_or(QString());

    // The legacy forms, oldest last; a stored name makes them moot.
    if (const auto name = QJArchiveReads::readString(coder, "imageName")) {
        // A stored name, even an empty one, ends the read; any legacy keys beside it are ignored.
        m_imageName = *name;
        return true;
    }
    if (coder.containsValueForKey("imageURL")) {
        const QString message = QStringLiteral("this file was saved with a cairns beta and is no longer supported.  "
                                               "please contact quilljack for more info");
        QJLog::line(message);
        // Returning false fails the element's load.
        return false;
    }
    if (coder.containsValueForKey("tiffRepresentation")) {
        // The raw bytes wait in `m_tempData` until a setPlugin moves them into the store.
        m_tempData = coder.decodeBytes("tiffRepresentation");
        return true;
    }
    if (coder.containsValueForKey("image")) {
        // Built once and shared. Opaque objects are let through so that old picture classes decode
        // into something pictureDataIn can walk.
        static const QJAcceptedClasses anyPicture = QJAcceptedClasses::propertyListValues().allowOpaque();
        m_tempData = pictureDataIn(coder.decodeObject("image", anyPicture), 0);
        // Finding nothing still answers true: the element loads, empty.
        if (m_tempData.isNull())
            QJLog::log("QJNodeImage::initWithCoder",
                       QStringLiteral("the archived picture holds no data that reads as a picture; the element is "
                                      "left empty"));
    }
    return true;
}

QVariantMap QJNodeImage::plistEncodedDictionary() const
{
    QVariantMap form;
    const auto put = [&form](const char *key, const QVariant &value) {
        // Every setting key in the block form carries the "default###" prefix; only "type" goes in
        // bare.
        form.insert(QStringLiteral("default###") + QLatin1StringView(key), value);
    };
    form.insert(QStringLiteral("type"), QStringLiteral("%image%"));
    // imageURL() logs when the store lacks the file, so it is called only when a name is set. An
    // empty result writes no key.
    if (const QUrl url = m_imageName.isNull() ? QUrl() : imageURL(); !url.isEmpty())
        put("imageURL", url.toString());
    // Only values that differ from the constructor's are written: scale 100 and mode 0 are left
    // out.
    if (m_imageScale != 100)
        put("imageScale", m_imageScale);
    if (m_imageScaleMode != 0)
        put("imageScaleMode", m_imageScaleMode);
    // A disabled limit leaves out both its flag and its size. An enabled one writes its size even
    // when that size is 0.
    if (m_imageMaxWidthEnable) {
        put("imageMaxWidthEnable", true);
        put("imageMaxWidth", m_imageMaxWidth);
    }
    if (m_imageMaxHeightEnable) {
        put("imageMaxHeightEnable", true);
        put("imageMaxHeight", m_imageMaxHeight);
    }
    if (m_imageRotation != 0)
        put("imageRotation", m_imageRotation);
    // The border colour is written only alongside a nonzero width.
    if (m_imageBorderWidth != 0) {
        put("imageBorderWidth", m_imageBorderWidth);
        put("imageBorderColor", RMColor::htmlColorString(m_imageBorderColor));
    }
    // With zero opacity no shadow key is written at all, whatever the colour, blur or offsets
    // hold.
    if (m_imageShadowOpacity != 0) {
        put("imageShadowOpacity", m_imageShadowOpacity);
        put("imageShadowColor", RMColor::htmlColorString(m_imageShadowColor));
        put("imageShadowBlur", m_imageShadowBlur);
        put("imageShadowOffsetX", m_imageShadowOffsetX);
        put("imageShadowOffsetY", m_imageShadowOffsetY);
    }
    if (m_imageFormat != 0)
        put("imageFormat", m_imageFormat);
    // Quality goes only with format 1, JPEG; PNG or the stored file's own format takes none.
    if (m_imageFormat == 1)
        put("imageQuality", m_imageQuality);
    // isEmpty here, where the archive tests isNull, so an empty filename or alternative text is
    // archived but left out of the block form.
    if (!m_imageFilename.isEmpty())
        put("imageFilename", m_imageFilename);
    if (!m_imageAlt.isEmpty())
        put("imageAlt", m_imageAlt);
    return form;
}
