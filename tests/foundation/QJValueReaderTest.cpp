/*
 * Runs QJValueReader's intValue and boolValue over a table of values, expecting numbers, text and
 * booleans to be read and every other kind refused with an empty optional.
 */
#include "foundation/QJValueReader.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct ReaderCase {
    const char *what;
    QVariant value;
    // An empty optional means the reader refuses the value.
    std::optional<int> integer;
    std::optional<bool> flag;
};

TEST(QJValueReader, ReadsNumbersTextBooleansAndRefusesOtherKinds)
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    // Integers clamp to int (1 << 40 gives intMax) and doubles are cut toward zero (2.9 gives 2,
    // -2.9 gives -2). NaN reads 0 and false, while infinity clamps to intMax. Text gives its
    // leading number after spaces and a sign (" +007" gives 7, "79.9" gives 79). "0y", "+YES" and
    // "-T" read 0 but count as true, while "0", "no" and empty text are false.
    const ReaderCase cases[] = {
        {"true", QVariant(true), 1, true},
        {"false", QVariant(false), 0, false},
        {"integer", QVariant(qint64(42)), 42, true},
        {"zero", QVariant(qint64(0)), 0, false},
        {"negative", QVariant(qint64(-3)), -3, true},
        {"huge integer clamps", QVariant(qint64(1) << 40), intMax, true},
        {"huge negative clamps", QVariant(-(qint64(1) << 40)), intMin, true},
        {"unsigned above the range", QVariant(std::numeric_limits<quint64>::max()), intMax, true},
        {"double cut toward zero", QVariant(2.9), 2, true},
        {"negative double cut toward zero", QVariant(-2.9), -2, true},
        {"fraction is true but reads 0", QVariant(0.5), 0, true},
        {"huge double clamps", QVariant(1e300), intMax, true},
        {"huge negative double clamps", QVariant(-1e300), intMin, true},
        {"NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), 0, false},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), intMax, true},
        {"text number", QVariant(QStringLiteral("  -12abc")), -12, true},
        {"text YES", QVariant(QStringLiteral("YES")), 0, true},
        {"text true", QVariant(QStringLiteral("true")), 0, true},
        {"text no", QVariant(QStringLiteral("no")), 0, false},
        {"text with zeros", QVariant(QStringLiteral(" +007")), 7, true},
        {"text number then letters", QVariant(QStringLiteral(" 90abc")), 90, true},
        {"text fraction cut toward zero", QVariant(QStringLiteral("79.9")), 79, true},
        {"text sign then YES", QVariant(QStringLiteral("+YES")), 0, true},
        {"text zero then y", QVariant(QStringLiteral("0y")), 0, true},
        {"text sign then T", QVariant(QStringLiteral("-T")), 0, true},
        {"text zero", QVariant(QStringLiteral("0")), 0, false},
        {"empty text", QVariant(QStringLiteral("")), 0, false},
        {"huge text clamps", QVariant(QStringLiteral("99999999999")), intMax, true},
        {"list", QVariant(QVariantList{1}), std::nullopt, std::nullopt},
        {"map", QVariant(QVariantMap{{"a", 1}}), std::nullopt, std::nullopt},
        {"date", QVariant(QDateTime::currentDateTimeUtc()), std::nullopt, std::nullopt},
        {"data", QVariant(QByteArray("1")), std::nullopt, std::nullopt},
        {"none", QVariant(), std::nullopt, std::nullopt},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QJValueReader::intValue(c.value), c.integer);
        EXPECT_EQ(QJValueReader::boolValue(c.value), c.flag);
    }
}

} // namespace
