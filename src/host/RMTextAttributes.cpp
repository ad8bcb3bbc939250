/*
 * Reads font and paragraph-style values whether they arrive as a QVariantMap or as an opaque
 * archived object, following archive references to their targets. fontFace and styleField try the
 * map form first and fall back to archivedValue. textLists also unwraps an archived array through
 * its NS.objects entry.
 */
#include "RMTextAttributes.h"

#include "foundation/QJOpaqueArchivedObject.h"

QVariant RMTextAttributes::archivedValue(const QVariant &object, const QString &key)
{
    // When the value yields no opaque archived object, the answer is an invalid QVariant.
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

QVariantList RMTextAttributes::textLists(const QVariant &style)
{
    QVariant lists = styleField(style, QStringLiteral("NSTextLists"));
    if (lists.canConvert<QJArchiveReference>())
        lists = lists.value<QJArchiveReference>().target;
    // A value that is neither a list nor an archived array with NS.objects becomes invalid, and
    // toList then gives no items.
    if (lists.typeId() != QMetaType::QVariantList)
        lists = archivedValue(lists, QStringLiteral("NS.objects"));
    QVariantList items;
    for (QVariant item : lists.toList()) {
        if (item.canConvert<QJArchiveReference>())
            item = item.value<QJArchiveReference>().target;
        items.append(item);
    }
    return items;
}

QString RMTextAttributes::listMarkerKind(const QString &markerFormat)
{
    const qsizetype open = markerFormat.indexOf(u'{');
    // The search starts after "{". With no "{", open is -1, so the open >= 0 test answers empty.
    // For example, "{lower-roman})" gives "lower-roman".
    const qsizetype close = markerFormat.indexOf(u'}', open + 1);
    return open >= 0 && close > open ? markerFormat.mid(open + 1, close - open - 1) : QString();
}
