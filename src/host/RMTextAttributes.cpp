#include "RMTextAttributes.h"

#include "foundation/QJOpaqueArchivedObject.h"

QVariant RMTextAttributes::archivedValue(const QVariant &object, const QString &key)
{
    const auto opaque = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(object);
    if (!opaque)
        return {};
    QVariant value = opaque->value(key);
    if (value.canConvert<QJArchiveReference>())
        value = value.value<QJArchiveReference>().target;
    return value;
}

RMTextAttributes::FontFace RMTextAttributes::fontFace(const QVariant &font)
{
    if (font.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = font.toMap();
        return {map.value(QStringLiteral("NSName")).toString(), map.value(QStringLiteral("NSSize")).toDouble()};
    }
    return {archivedValue(font, QStringLiteral("NSName")).toString(),
            archivedValue(font, QStringLiteral("NSSize")).toDouble()};
}

QVariant RMTextAttributes::styleField(const QVariant &style, const QString &key)
{
    if (style.typeId() == QMetaType::QVariantMap)
        return style.toMap().value(key);
    return archivedValue(style, key);
}
