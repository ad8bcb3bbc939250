#pragma once

#include <QVariant>

// Which kind of scalar a QVariant holds, told apart once for the whole system.
// A boolean is its own kind, never a number; Qt's character kinds (char, signed
// and unsigned char) are a kind apart from the other integers, so that each
// caller decides for itself whether it counts them as numbers.
class QJVariantKind
{
public:
    enum Kind { Other, Boolean, Character, Integer, Real };

    static Kind of(const QVariant &value);

    // A character, integer or real value: a number that is not a boolean.
    static bool isNumber(const QVariant &value);
};
