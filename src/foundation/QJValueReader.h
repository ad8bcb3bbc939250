#pragma once

#include <QVariant>

#include <optional>

// The one number and boolean reading of outside values (block definitions,
// property definitions, page files, archives, key-path text). Numbers and numeric text are read; a
// double is cut toward zero and clamped to the 32-bit range, and NaN reads 0,
// so that no value from a bundle reaches an out-of-range cast.
class QJValueReader
{
public:
    // A boolean reads 0 or 1; an integer is clamped; a double is cut toward
    // zero and clamped; a text reads its leading decimal integer after optional
    // blanks and sign (0 when there is none). Any other kind (a list, a map, a
    // date, data) and an invalid value have no integer reading.
    static std::optional<int> intValue(const QVariant &value);

    // A boolean as it is; a number is true when non-zero (NaN is false); a text
    // is true when, after optional blanks, sign and leading zeros, it starts with
    // "Y", "y", "T", "t" or a digit 1 to 9. Other kinds have no boolean reading.
    static std::optional<bool> boolValue(const QVariant &value);

    // A boolean reads 0 or 1, a number as it is, a text its leading decimal
    // number (0 when there is none); other kinds have no real reading.
    static std::optional<double> doubleValue(const QVariant &value);

    // A double cut toward zero and clamped to the 32-bit range; NaN gives 0.
    static int clampToInt(double value);

    // True for the kinds the two readers accept as numbers (booleans excluded).
    static bool isNumber(const QVariant &value);
};
