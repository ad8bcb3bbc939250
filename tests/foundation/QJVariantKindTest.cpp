/*
 * Checks that QJVariantKind::of tells one value of each scalar type, and that isNumber holds
 * exactly for the Character, Integer and Real kinds.
 */
#include "foundation/QJVariantKind.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Booleans and Qt's character kinds stand apart from the numbers they convert
// to; numeric text is text.
TEST(QJVariantKind, TellsTheScalarKinds)
{
    // Every char type is Character; short through unsigned long long are Integer, and float and
    // double are Real. Numeric text, a URL, a date and an invalid variant are Other.
    const std::tuple<const char *, QVariant, QJVariantKind::Kind> cases[] = {
        {"bool", QVariant(true), QJVariantKind::Boolean},
        {"char", QVariant::fromValue(char('a')), QJVariantKind::Character},
        {"signed char", QVariant::fromValue<signed char>(-1), QJVariantKind::Character},
        {"unsigned char", QVariant::fromValue<uchar>(200), QJVariantKind::Character},
        {"short", QVariant::fromValue<short>(-3), QJVariantKind::Integer},
        {"unsigned short", QVariant::fromValue<ushort>(3), QJVariantKind::Integer},
        {"int", QVariant(3), QJVariantKind::Integer},
        {"unsigned", QVariant(3u), QJVariantKind::Integer},
        {"long", QVariant::fromValue(3L), QJVariantKind::Integer},
        {"unsigned long", QVariant::fromValue(3UL), QJVariantKind::Integer},
        {"long long", QVariant(qint64(-3)), QJVariantKind::Integer},
        {"unsigned long long", QVariant(quint64(3)), QJVariantKind::Integer},
        {"float", QVariant(1.5f), QJVariantKind::Real},
        {"double", QVariant(1.5), QJVariantKind::Real},
        {"numeric text", QVariant(u"3"_s), QJVariantKind::Other},
        {"address", QVariant(QUrl(u"https://example.org"_s)), QJVariantKind::Other},
        {"date", QVariant(QDateTime::currentDateTimeUtc()), QJVariantKind::Other},
        {"none", QVariant(), QJVariantKind::Other},
    };
    for (const auto &[name, value, kind] : cases) {
        EXPECT_EQ(QJVariantKind::of(value), kind) << name;
        // The expected isNumber answer comes from the row's kind, so the table and isNumber cannot
        // drift apart.
        const bool number = kind == QJVariantKind::Character || kind == QJVariantKind::Integer
                            || kind == QJVariantKind::Real;
        EXPECT_EQ(QJVariantKind::isNumber(value), number) << name;
    }
}
