/*
 * Tests RMColor's two conversions between QColor and "#rrggbb" text: writing with rounding,
 * clamping and colour-model conversion; reading the six- and three-digit forms; refusing every
 * other text; and round trips through both.
 */
#include "host/RMColor.h"

#include <gtest/gtest.h>

#include <QRgba64>

namespace {

TEST(HTMLColorStringTest, WritesLowerCaseRoundedChannels)
{
    struct Case
    {
        QColor color;
        const char *expected;
    };
    // 16-bit channels: v / 65535 * 255 = v / 257, so 257k + 128 lies just below
    // k + 0.5 and 257k + 129 just above.
    const Case cases[] = {
        {QColor(0, 0, 0), "#000000"},
        {QColor(255, 255, 255), "#ffffff"},
        {QColor(171, 205, 239), "#abcdef"},
        {QColor::fromRgba64(257 * 10 + 128, 0, 0), "#0a0000"},
        {QColor::fromRgba64(257 * 10 + 129, 0, 0), "#0b0000"},
        // Extended range keeps float components: 0.5 * 255 = 127.5 rounds away
        // from zero, and components outside 0..1 are clamped.
        {QColor::fromRgbF(0.5f, 1.5f, -0.25f), "#80ff00"},
        // Alpha is not written; other colour models are converted.
        {QColor(18, 52, 86, 0), "#123456"},
        {QColor::fromHsv(0, 255, 255), "#ff0000"},
        {QColor::fromCmykF(0, 1, 1, 0), "#ff0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RMColor::htmlColorString(c.color), QString(c.expected)) << c.expected;

    // An invalid colour gives a null string, not an empty one.
    EXPECT_TRUE(RMColor::htmlColorString(QColor()).isNull());
}

// Reading is case-insensitive, "#" is optional for six digits, and surrounding whitespace is
// ignored. In the three-digit form each digit is doubled, so "#fA0" becomes ff, aa, 00. Alpha is
// always 255.
TEST(ColorWithHTMLColorStringTest, ReadsColours)
{
    struct Case
    {
        const char *text;
        QColor expected;
    };
    const Case cases[] = {
        {"#abcdef", QColor(0xab, 0xcd, 0xef)},
        {"#ABCDEF", QColor(0xab, 0xcd, 0xef)},
        {"abcdef", QColor(0xab, 0xcd, 0xef)},
        {"  #102030\n", QColor(0x10, 0x20, 0x30)},
        {"#fA0", QColor(0xff, 0xaa, 0x00)},
        {"#000", QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        const QColor color = RMColor::colorWithHTMLColorString(c.text);
        EXPECT_EQ(color, c.expected) << c.text;
        EXPECT_EQ(color.alpha(), 255) << c.text;
    }
}

TEST(ColorWithHTMLColorStringTest, AnythingElseIsNoColour)
{
    // Without "#", a three-letter hex word such as "add" or "bed" is refused, even though "abcdef"
    // is read. Lengths other than 3 or 6, a doubled "#", inner spaces, non-hex digits, a sign, an
    // "0x" prefix and colour names are refused too.
    const char *const texts[] = {
        "", "#", "#footer", "footer", "add", "bed", "#ab", "#abcd", "#abcde", "#abcdeff", "##abcdef",
        "#abcdeg", "# abcdef", "#ab cdef", "rgb(1,2,3)", "red", "#+12345", "0x1234",
    };
    for (const char *text : texts)
        EXPECT_FALSE(RMColor::colorWithHTMLColorString(text).isValid()) << text;
    EXPECT_FALSE(RMColor::colorWithHTMLColorString(QString()).isValid());
}

TEST(ColorWithHTMLColorStringTest, RoundTrips)
{
    for (const char *text : {"#000000", "#ffffff", "#0a0b0c", "#7f8081", "#fedcba"})
        EXPECT_EQ(RMColor::htmlColorString(RMColor::colorWithHTMLColorString(text)), QString(text));
    // Every 8-bit value from 0 to 255 appears in each channel and must survive writing and reading
    // unchanged.
    for (int v = 0; v < 256; ++v) {
        const QColor color(v, 255 - v, v / 2);
        EXPECT_EQ(RMColor::colorWithHTMLColorString(RMColor::htmlColorString(color)), color) << v;
    }
}

} // namespace
