/*
 * Reads typed values from a keyed unarchiver. A read gives none, or an invalid colour, both when
 * the key is absent and when the stored value cannot be read as the asked type, so a caller can
 * keep its default in either case.
 */
#include "nodes/QJArchiveReads.h"

#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJKeyedUnarchiver.h"

std::optional<QString> QJArchiveReads::readString(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    // Checked before decoding, so a missing key never reaches the decoder.
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    static const QJAcceptedClasses strings{QStringLiteral("NSString")};
    const QVariant value = coder.decodeObject(key, strings);
    // Only NSString is accepted; any value decoded as another type gives none.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<int> QJArchiveReads::readInt(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    bool ok = false;
    const qint32 value = coder.decodeInt32(key, &ok);
    // A failed decode gives none rather than the zero the decoder returned.
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> QJArchiveReads::readBool(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    bool ok = false;
    const bool value = coder.decodeBool(key, &ok);
    return ok ? std::optional<bool>(value) : std::nullopt;
}

std::optional<double> QJArchiveReads::readDouble(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    if (!coder.containsValueForKey(key))
        return std::nullopt;
    bool ok = false;
    const double value = coder.decodeDouble(key, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QColor QJArchiveReads::readColour(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    if (!coder.containsValueForKey(key))
        return QColor();
    static const QJAcceptedClasses colours{QStringLiteral("NSColor")};
    const QVariant value = coder.decodeObject(key, colours);
    // An invalid QColor stands for both absent and unreadable; callers tell them apart only
    // through isValid.
    return value.metaType() == QMetaType::fromType<QColor>() ? value.value<QColor>() : QColor();
}
