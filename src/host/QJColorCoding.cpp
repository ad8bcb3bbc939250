/*
 * Turns the archive's keyed colour objects into QColor values and back, and registers that pair
 * with the archive class registry. Reading picks the component text by colour space, parses it
 * into clamped numbers and builds the colour from them, while a catalog colour hands its nested
 * colour through unchanged. Writing always gives calibrated RGB text. Only registerCoding is
 * reachable from outside; the registry calls decodeColor and encodeColor for each colour it meets.
 */
#include "host/QJColorCoding.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"

#include <QByteArrayView>
#include <QColor>
#include <QVarLengthArray>

#include <cmath>
#include <optional>

namespace {

// The platform's colour-space numbers as stored under "NSColorSpace"; any space not listed here
// reaches the default branches below.
enum ColorSpace { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4, DeviceCMYK = 5, Catalog = 6 };

using Components = QVarLengthArray<double, 5>;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal components apart by white space, with or without the trailing NUL;
// read in place, since every colour of a page goes through here.
std::optional<Components> components(QByteArrayView text)
{
    // Trailing NULs go first so that "0.2 0.4 0.6" followed by NUL parses to three values; the NUL
    // is not white space, so otherwise the last token would fail to parse.
    while (text.endsWith('\0'))
        text.chop(1);
    Components values;
    qsizetype at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    // Nothing but white space is no components either.
    if (at == text.size())
        return std::nullopt;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        bool ok = false;
        const double value = text.sliced(at, end - at).toDouble(&ok);
        // Any token that is not a finite decimal number, such as "nan" or "abc", makes the whole
        // text unreadable rather than being skipped.
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        // Out-of-range values are clamped, not refused: " 1.2 -0.1 0.5" gives 1, 0 and 0.5.
        values.append(qBound(0.0, value, 1.0));
        at = end;
        while (at < text.size() && isBlank(text[at]))
            ++at;
    }
    return values;
}

QByteArray componentText(std::initializer_list<float> values)
{
    QByteArrayList parts;
    for (const float value : values)
        parts.append(QByteArray::number(double(value), 'g', 9));
    // The NUL matches the usual stored form, and 9 significant digits carry a float exactly;
    // opaque red writes "1 0 0" followed by NUL.
    return parts.join(' ') + '\0';
}

std::optional<QColor> colorFrom(int space, const Components &values)
{
    // A missing optional last component, the alpha, reads as 1, which is opaque.
    const auto at = [&values](qsizetype i, double fallback) { return i < values.size() ? values[i] : fallback; };
    switch (space) {
    case CalibratedRGB:
    case DeviceRGB:
        // The count must fit the space exactly: RGB takes 3 or 4 values, so "0.5 0.5" is refused
        // rather than padded. As an example of the white branch below, DeviceWhite "0.5" gives a
        // grey with all three channels at 0.5.
        if (values.size() != 3 && values.size() != 4)
            return std::nullopt;
        return QColor::fromRgbF(float(values[0]), float(values[1]), float(values[2]), float(at(3, 1.0)));
    case CalibratedWhite:
    case DeviceWhite:
        if (values.size() != 1 && values.size() != 2)
            return std::nullopt;
        return QColor::fromRgbF(float(values[0]), float(values[0]), float(values[0]), float(at(1, 1.0)));
    case DeviceCMYK:
        if (values.size() != 4 && values.size() != 5)
            return std::nullopt;
        // CMYK is converted so that every decoded colour comes out in the RGB model.
        return QColor::fromCmykF(float(values[0]), float(values[1]), float(values[2]), float(values[3]), float(at(4, 1.0)))
            .toRgb();
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> decodeColor(QJKeyedUnarchiver &coder)
{
    const int space = coder.decodeInt32("NSColorSpace");
    if (space == Catalog) {
        // A catalog colour carries the colour it stands for; only that is kept.
        if (!coder.containsValueForKey("NSColor"))
            return std::nullopt;
        const QVariant nested = coder.decodeObject("NSColor", {QStringLiteral("NSColor")});
        return nested.isValid() ? std::optional<QVariant>(nested) : std::nullopt;
    }
    const char *key = space == CalibratedWhite || space == DeviceWhite ? "NSWhite"
                      : space == DeviceCMYK                            ? "NSCMYK"
                                                                       : "NSRGB";
    // The space's own key wins; "NSComponents" is read only when that key is absent. An unknown
    // space looks for "NSRGB" and is then refused by colorFrom.
    const QByteArray text = coder.containsValueForKey(key) ? coder.decodeBytes(key) : coder.decodeBytes("NSComponents");
    // No component text at all answers an empty optional without a reported problem, unlike
    // unreadable text below.
    if (text.isEmpty())
        return std::nullopt;
    const auto values = components(text);
    const auto color = values ? colorFrom(space, *values) : std::nullopt;
    if (!color) {
        // Unreadable or miscounted components are reported and answered as an invalid QVariant
        // rather than an empty optional.
        coder.reportProblem(QStringLiteral("a colour with unreadable components"));
        return QVariant();
    }
    return QVariant(*color);
}

void encodeColor(const QVariant &value, QJKeyedArchiver &coder)
{
    // Converted to RGB first so that a CMYK or HSV colour still yields red, green and blue
    // components.
    const QColor color = value.value<QColor>().toRgb();
    coder.encodeInt32(CalibratedRGB, "NSColorSpace");
    // Alpha is written only when it is below 1: a half-transparent colour gets four components, an
    // opaque one three.
    const QByteArray text = color.alphaF() < 1.0f ? componentText({color.redF(), color.greenF(), color.blueF(), color.alphaF()})
                                                  : componentText({color.redF(), color.greenF(), color.blueF()});
    coder.encodeBytes(text, "NSRGB");
}

} // namespace

bool QJColorCoding::registerCoding(QJArchiveClassRegistry &registry)
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSColor");
    // NSColor is the only class read; writing names NSColor with NSObject above it.
    codec.readClasses = {QStringLiteral("NSColor")};
    codec.writeChain = {QStringLiteral("NSColor"), QStringLiteral("NSObject")};
    codec.type = QMetaType::fromType<QColor>();
    codec.encode = encodeColor;
    codec.decode = decodeColor;
    return registry.registerValueCodec(std::move(codec));
}
