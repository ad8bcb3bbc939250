/*
 * Table-driven tests for the RMString escapers: single-quoted PHP string, HTML element text, HTML
 * attribute, XML element text and filename. Each EscapeCase pairs a label, the escaper as a
 * std::function, an input and the expected output, and EscaperTest runs every row and checks that
 * the result is not a null QString. Separate tests check that a null input stays null and that
 * filenames are cut at 255 UTF-8 bytes on a character boundary. Another checks that
 * stringByRemovingSuffix removes one exact, case-sensitive trailing suffix.
 */
#include "host/RMString.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Escaper = std::function<QString(const QString &)>;

// One row of the table; name is the escaper's label shown in failure output.
struct EscapeCase
{
    const char *name;
    Escaper escape;
    QString input;
    QString expected;
};

// Lets GoogleTest print a failing row as its label and input instead of raw object bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.name << " \"" << c.input.toStdString() << "\"";
}

class EscaperTest : public testing::TestWithParam<EscapeCase>
{
};

TEST_P(EscaperTest, Escapes)
{
    const EscapeCase &c = GetParam();
    const QString result = c.escape(c.input);
    EXPECT_EQ(result, c.expected);
    // Even an empty input must come back as an empty, non-null string; only a null input stays
    // null, as tested below.
    EXPECT_FALSE(result.isNull());
}

// The static escapers are bound once so each table row can name its escaper briefly.
const Escaper php = RMString::stringEscapedForInclusionInSingleQuotedPHPString;
const Escaper html = RMString::stringEscapedForHTMLElementText;
const Escaper attribute = RMString::stringEscapedForHTMLAttribute;
const Escaper xml = RMString::stringEscapedForXMLElementText;
const Escaper filename = RMString::stringEscapedForFilename;

// Builds a string from raw UTF-16 code units, so control characters, lone surrogates and
// noncharacters can be put in exactly.
QString u16(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t u : units)
        text += QChar(u);
    return text;
}

// For filenames only a leading dot is replaced, along with separators, colons, controls and lone
// surrogates; tracing "../../etc/passwd": the first "." becomes "_", "./" becomes "._", "../"
// becomes ".._", the last "/" becomes "_", giving "_._.._etc_passwd". XML keeps tab, LF and CR,
// drops other controls and U+FFFE/U+FFFF, and keeps U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Rules, EscaperTest,
    testing::Values(
        EscapeCase{"php", php, "", ""},
        EscapeCase{"php", php, "plain \"text\" & <b>", "plain \"text\" & <b>"},
        EscapeCase{"php", php, "it's", "it\\'s"},
        EscapeCase{"php", php, "a\\b", "a\\\\b"},
        // A trailing backslash must not escape the closing quote, and a quote
        // must not close the string: both stay inside after escaping.
        EscapeCase{"php", php, "x\\", "x\\\\"},
        EscapeCase{"php", php, "\\'; system('id'); //", "\\\\\\'; system(\\'id\\'); //"},
        EscapeCase{"php", php, "$var {$x} \\n", "$var {$x} \\\\n"},

        EscapeCase{"html", html, "", ""},
        EscapeCase{"html", html, "a & b < c > d", "a &amp; b &lt; c &gt; d"},
        EscapeCase{"html", html, "\"quotes\" 'stay'", "\"quotes\" 'stay'"},
        // Escaping is one pass: an existing entity is escaped again, not kept.
        EscapeCase{"html", html, "&amp;", "&amp;amp;"},
        EscapeCase{"html", html, "</p><script>", "&lt;/p&gt;&lt;script&gt;"},

        EscapeCase{"attribute", attribute, "", ""},
        EscapeCase{"attribute", attribute, "a&b<c>d", "a&amp;b&lt;c&gt;d"},
        EscapeCase{"attribute", attribute, "\" onload=\"x()", "&quot; onload=&quot;x()"},
        EscapeCase{"attribute", attribute, "' onclick='y()", "&#39; onclick=&#39;y()"},
        EscapeCase{"attribute", attribute, "caf\u00e9 \u2603", "caf\u00e9 \u2603"},

        EscapeCase{"xml", xml, "", ""},
        EscapeCase{"xml", xml, "a & <b>", "a &amp; &lt;b&gt;"},
        EscapeCase{"xml", xml, "tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        EscapeCase{"xml", xml, u16({u'a', 0x0, 0x1, 0x8, 0xB, 0xC, 0x1F, u'b'}), "ab"},
        EscapeCase{"xml", xml, u16({u'a', 0xFFFE, 0xFFFF, 0xFFFD, u'b'}), u16({u'a', 0xFFFD, u'b'})},
        // A lone surrogate is dropped; a pair (U+1F600) is kept whole.
        EscapeCase{"xml", xml, u16({u'a', 0xD800, u'b', 0xDC00, u'c'}), "abc"},
        EscapeCase{"xml", xml, u16({0xD83D, 0xDE00}), u16({0xD83D, 0xDE00})},
        EscapeCase{"xml", xml, "\"'", "\"'"},

        EscapeCase{"filename", filename, "", ""},
        EscapeCase{"filename", filename, "photo 1.jpg", "photo 1.jpg"},
        EscapeCase{"filename", filename, ".", "_"},
        EscapeCase{"filename", filename, "..", "_."},
        EscapeCase{"filename", filename, ".hidden", "_hidden"},
        EscapeCase{"filename", filename, "a.b.", "a.b."},
        EscapeCase{"filename", filename, "/", "_"},
        EscapeCase{"filename", filename, "../../etc/passwd", "_._.._etc_passwd"},
        EscapeCase{"filename", filename, "C:\\dir\\f", "C__dir_f"},
        EscapeCase{"filename", filename, "a:b", "a_b"},
        EscapeCase{"filename", filename, u16({u'a', 0x0, 0x1F, 0x7F, 0x85, u'b'}), "a____b"},
        EscapeCase{"filename", filename, u16({u'a', 0xDC00, u'b'}), "a_b"},
        EscapeCase{"filename", filename, "na\u00efve \u65e5\u672c", "na\u00efve \u65e5\u672c"}));

// Every escaper and stringByRemovingSuffix keep a null input null, unlike the table rows, where
// empty stays empty but not null.
TEST(EscaperNullTest, NullStaysNull)
{
    for (const Escaper &escape : {php, html, attribute, xml, filename})
        EXPECT_TRUE(escape(QString()).isNull());
    EXPECT_TRUE(RMString::stringByRemovingSuffix(QString(), "x").isNull());
}

// A name longer than a file system takes is cut to 255 UTF-8 bytes, never in
// the middle of a character.
TEST(FilenameEscaperTest, CutAtCharacterBoundary)
{
    struct Case
    {
        QString unit;  // repeated to make the name
        int unitBytes; // its UTF-8 size
    };
    const Case cases[] = {
        {"a", 1},
        {"\u00e9", 2},          // 255 = 127 * 2 + 1: one byte is left over
        {"\u65e5", 3},          // 255 = 85 * 3: fills exactly
        {u16({0xD83D, 0xDE00}), 4}, // 255 = 63 * 4 + 3: no half pair
    };
    // Each unit repeated 300 times is far over 255 bytes, so the result must be the largest whole
    // number of units that fits.
    for (const Case &c : cases) {
        const QString name = c.unit.repeated(300);
        const QString result = RMString::stringEscapedForFilename(name);
        const QByteArray bytes = result.toUtf8();
        EXPECT_EQ(bytes.size(), (255 / c.unitBytes) * c.unitBytes) << c.unitBytes;
        // Decoding the cut bytes gives back the same string only if no character was split.
        EXPECT_EQ(QString::fromUtf8(bytes), result);
        // The cut keeps a prefix of the name, since none of these units needs replacing.
        EXPECT_TRUE(name.startsWith(result));
    }
    // Replacement characters count as the one byte they become.
    EXPECT_EQ(RMString::stringEscapedForFilename(QString("/").repeated(300)), QString("_").repeated(255));
    // An ASCII name of exactly 255 bytes is kept whole.
    EXPECT_EQ(RMString::stringEscapedForFilename(QString("b").repeated(255)).size(), 255);
}

TEST(StringByRemovingSuffixTest, RemovesOnlyATrailingExactSuffix)
{
    struct Case
    {
        QString text, suffix, expected;
    };
    const Case cases[] = {
        {"page.html", ".html", "page"},
        {"page.HTML", ".html", "page.HTML"},
        {"a.html.html", ".html", "a.html"},
        {".html", ".html", ""},
        {"html", ".html", "html"},
        {"page", "", "page"},
        {"", "x", ""},
    };
    // Only one copy of the suffix is removed and case matters; an empty suffix or empty text
    // leaves the text as it is.
    for (const Case &c : cases)
        EXPECT_EQ(RMString::stringByRemovingSuffix(c.text, c.suffix), c.expected) << c.text.toStdString();
}

} // namespace
