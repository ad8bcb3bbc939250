/*
 * Sorts a QVariant's type id into one of the five kinds; isNumber groups the character, integer
 * and real kinds, and leaves out booleans.
 */
#include "QJVariantKind.h"

QJVariantKind::Kind QJVariantKind::of(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Boolean;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Character;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return Real;
    // Strings, lists, maps, dates and invalid values all land here.
    default:
        return Other;
    }
}

bool QJVariantKind::isNumber(const QVariant &value)
{
    const Kind kind = of(value);
    return kind == Character || kind == Integer || kind == Real;
}
