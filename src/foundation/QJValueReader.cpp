/*
 * Reads outside QVariants as int, bool or double, and answers nullopt for kinds that have no such
 * reading. Each reader checks booleans first, then unsigned 64-bit values, other integers and
 * characters, then reals, and last hands text to NSString's readers. Kinds come from
 * QJVariantKind, so every caller sorts values the same way. clampToInt and clampInteger keep each
 * integer result inside the int range.
 */
#include "foundation/QJValueReader.h"

#include "foundation/NSString.h"
#include "foundation/QJVariantKind.h"

#include <cmath>
#include <limits>

namespace {

// Saturates a 64-bit integer to int; for example 5000000000 reads 2147483647 and -5000000000 reads
// -2147483648.
int clampInteger(qint64 value)
{
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(value);
}

bool isFloatingPoint(const QVariant &value)
{
    return QJVariantKind::of(value) == QJVariantKind::Real;
}

// Qt's character kinds read as the small integers they hold.
bool isInteger(const QVariant &value)
{
    const QJVariantKind::Kind kind = QJVariantKind::of(value);
    return kind == QJVariantKind::Integer || kind == QJVariantKind::Character;
}

} // namespace

int QJValueReader::clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Cut before comparing, so -2147483648.7 truncates to -2147483648 and reads INT_MIN;
    // infinities fall into the two clamps.
    const double cut = std::trunc(value);
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(cut);
}

bool QJValueReader::isNumber(const QVariant &value)
{
    return QJVariantKind::isNumber(value);
}

std::optional<int> QJValueReader::intValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Handled before isInteger, which also accepts ULongLong: it is read unsigned, so a value
    // above the signed 64-bit range still clamps to INT_MAX and never passes through a signed
    // reading.
    if (value.typeId() == QMetaType::ULongLong) {
        const quint64 unsignedValue = value.toULongLong();
        return unsignedValue > quint64(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                        : int(unsignedValue);
    }
    if (isInteger(value))
        return clampInteger(value.toLongLong());
    if (isFloatingPoint(value))
        return clampToInt(value.toDouble());
    if (value.typeId() == QMetaType::QString)
        return NSString::intValue(value.toString());
    return std::nullopt;
}

std::optional<bool> QJValueReader::boolValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::ULongLong)
        return value.toULongLong() != 0;
    if (isInteger(value))
        return value.toLongLong() != 0;
    if (isFloatingPoint(value)) {
        const double number = value.toDouble();
        // NaN compares unequal to zero, so without the isnan check a NaN would read true.
        return !std::isnan(number) && number != 0.0;
    }
    if (value.typeId() == QMetaType::QString)
        return NSString::boolValue(value.toString());
    return std::nullopt;
}

std::optional<double> QJValueReader::doubleValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return NSString::doubleValue(value.toString());
    return std::nullopt;
}
