// The text element's keyed archive and its block property-list form.

#include "nodes/QJNodeText.h"

#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "nodes/QJArchiveReads.h"

namespace {

const QString kText = QStringLiteral("text");

struct IntKey
{
    const char *key;
    int (QJNodeText::*get)() const;
    void (QJNodeText::*set)(int);
    int initial;
};

// The style settings in the order they are written, with their values after construction.
const IntKey intKeys[] = {
    {"lineSpacingIndex", &QJNodeText::lineSpacingIndex, &QJNodeText::setLineSpacingIndex, 0},
    {"lineHeight", &QJNodeText::lineHeight, &QJNodeText::setLineHeight, 100},
    {"letterSpacing", &QJNodeText::letterSpacing, &QJNodeText::setLetterSpacing, 0},
    {"wordSpacing", &QJNodeText::wordSpacing, &QJNodeText::setWordSpacing, 0},
    {"textTransformIndex", &QJNodeText::textTransformIndex, &QJNodeText::setTextTransformIndex, 0},
    {"fontSize", &QJNodeText::fontSize, &QJNodeText::setFontSize, 100},
    {"fontWeightIndex", &QJNodeText::fontWeightIndex, &QJNodeText::setFontWeightIndex, 1},
};

QStringList textChain()
{
    return {QStringLiteral("QJNodeText"), QStringLiteral("QJNode"), QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool textClassRegistered = [] {
    auto &registry = QJArchiveClassRegistry::shared();
    if (!registry.isRegistered(QStringLiteral("QJNodeText")))
        registry.registerClass(textChain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeText>());
        });
    return true;
}();

void encodeString(QJKeyedArchiver &coder, const QString &value, const char *key)
{
    if (!value.isNull())
        coder.encodeObject(QVariant(value), key);
}

} // namespace

QStringList QJNodeText::classChain() const
{
    return textChain();
}

void QJNodeText::encodeWithCoder(QJKeyedArchiver &coder) const
{
    QJNode::encodeWithCoder(coder);
    // Text held plain (a block's default text) is stored as styled text without
    // attributes all the same; writing the key again keeps its place among the
    // base keys, and the plain string already written becomes the styled
    // text's characters.
    if (const QVariant text = attributedText(); text.typeId() == QMetaType::QString && !text.toString().isNull())
        coder.encodeObject(QVariant::fromValue(*styledText()), "text");
    for (const IntKey &entry : intKeys)
        coder.encodeObject(QVariant(qint32((this->*entry.get)())), entry.key);
    encodeString(coder, encode(), "encode");
    coder.encodeObject(QVariant(isClouded()), "enableCloud");
    encodeString(coder, contentURLString(), "contentURLString");
    encodeString(coder, cachedContentString(), "cachedContentString");
}

bool QJNodeText::initWithCoder(QJKeyedUnarchiver &coder)
{
    QJNode::initWithCoder(coder);
    // Linked content already taken from the store wins over the archived copy.
    const bool fromStore = globalContent() && attributedText().isValid();
    if (!fromStore && coder.containsValueForKey(kText)) {
        const QVariant text = coder.decodeObject(
            kText, {QStringLiteral("NSAttributedString"), QStringLiteral("NSMutableAttributedString"),
                    QStringLiteral("NSString")});
        if (text.metaType() == QMetaType::fromType<QJStyledText>())
            setAttributedText(text);
        else if (text.typeId() == QMetaType::QString)
            setAttributedText(QVariant::fromValue(QJStyledText(text.toString())));
    }
    for (const IntKey &entry : intKeys) {
        (this->*entry.set)(QJArchiveReads::readInt(coder, QLatin1StringView(entry.key)).value_or(entry.initial));
    }
    setEncode(QJArchiveReads::readString(coder, "encode").value_or(QString()));
    setClouded(QJArchiveReads::readBool(coder, "enableCloud").value_or(false));
    setContentURLString(QJArchiveReads::readString(coder, "contentURLString").value_or(QString()));
    setCachedContentString(QJArchiveReads::readString(coder, "cachedContentString").value_or(QString()));
    setInStyleStorage(QString());
    return true;
}

void QJNodeText::setValueForUndefinedKey(const QVariant &value, const QString &key)
{
    if (key != QLatin1String("custom.content") || value.typeId() != QMetaType::QByteArray) {
        QJNode::setValueForUndefinedKey(value, key);
        return;
    }
    // Template files are outside input: the archive reader's limits and class
    // allow-list apply, and anything but styled text is refused.
    QJKeyedUnarchiver coder(value.toByteArray());
    const QVariant text = coder.isValid() ? coder.decodeObject(QStringLiteral("root"),
                                                               {QStringLiteral("NSAttributedString"),
                                                                QStringLiteral("NSMutableAttributedString")})
                                          : QVariant();
    if (text.metaType() != QMetaType::fromType<QJStyledText>()) {
        QJNode::setValueForUndefinedKey(value, key);
        return;
    }
    setValueForKeyPath(text, QStringLiteral("attributedText"));
}

QVariantMap QJNodeText::plistEncodedDictionary() const
{
    QVariantMap form;
    form.insert(QStringLiteral("type"), QStringLiteral("%text%"));
    if (const auto text = styledText())
        form.insert(QStringLiteral("content"), text->string());
    for (const IntKey &entry : intKeys) {
        const int value = (this->*entry.get)();
        if (value != entry.initial)
            form.insert(QStringLiteral("default###") + QString::fromLatin1(entry.key), value);
    }
    if (const QString how = encode(); !how.isNull())
        form.insert(QStringLiteral("default###encode"), how);
    return form;
}
