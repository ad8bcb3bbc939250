/*
 * Tests the expansion of %[repeat N]%...%[endrepeat]% blocks through a recording context, checking
 * both the text produced and every property value the expander writes back, in order. Cases cover
 * literal, property, defaulted and evaluated counts, near misses that must stay untouched, and the
 * caps on copies, text size and rounds. Further tests check the case-insensitive, non-overlapping
 * occurrence count. They also check that the expander's test for regex white space agrees with
 * ICU's \s for every BMP code unit outside the surrogate range.
 */
#include "QJRecordingRepeatContext.h"

#include "nodes/template/QJRepeatExpander.h"
#include "nodes/template/QJRepeatSearch.h"
#include "nodes/template/QJTemplateLimits.h"

#include "foundation/QJLog.h"

#include <gtest/gtest.h>

#include <unicode/regex.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Writes = QList<QPair<QString, QVariant>>;

// Works on a copy because replaceRepeats edits its string in place; the writes it makes stay in
// the context for the caller to check.
QString expanded(const QString &input, QJRecordingRepeatContext &context)
{
    QString text = input;
    QJRepeatExpander::replaceRepeats(text, context);
    return text;
}

} // namespace

TEST(QJRepeatExpander, CountsAndTheirWrites)
{
    // Each row gives the template, the property values and definitions the context starts with,
    // the expected text, and the expected writes in order.
    struct Case {
        const char *name;
        QString input;
        QVariantMap custom;
        QVariantList definitions;
        QString output;
        Writes writes;
    };
    // A definition whose default is 0; paired with a stored count of 0, the row expects one copy
    // and two writes, 0 and then 1.
    const QVariantMap countDefault0{{u"id"_s, u"count"_s}, {u"default"_s, 0}};
    // Worked counts: 2.5 gives three copies, true gives one, and "2.6 rows" gives three. With no
    // stored value, the later of two "count" definitions sets four copies and is written back. No
    // default, or a default of 0, gives one copy and writes 1. A negative value removes the block.
    // A literal "-1" or "0" gives one copy and writes 1 under that very text.
    const Case cases[] = {
        {"literal", u"%[repeat 3]%<li>%id=repeatIndex%</li>%[endrepeat]%"_s, {}, {},
         u"<li>0</li><li>1</li><li>2</li>"_s, {}},
        {"white space inside the brackets", u"%[ repeat\t2 ]%x%[ endrepeat ]%"_s, {}, {}, u"xx"_s, {}},
        {"repeatIndex in any case", u"%[repeat 2]%%ID=REPEATINDEX%%Id=RepeatIndex%%[endrepeat]%"_s, {}, {},
         u"0011"_s, {}},
        {"property", u"%[repeat count]%x%[endrepeat]%"_s, {{u"count"_s, 2}}, {}, u"xx"_s, {}},
        {"property rounds halves away from zero", u"%[repeat count]%x%[endrepeat]%"_s, {{u"count"_s, 2.5}}, {},
         u"xxx"_s, {}},
        {"a flag counts one", u"%[repeat count]%x%[endrepeat]%"_s, {{u"count"_s, true}}, {}, u"x"_s, {}},
        {"a text counts its leading number", u"%[repeat count]%x%[endrepeat]%"_s, {{u"count"_s, u"2.6 rows"_s}}, {},
         u"xxx"_s, {}},
        {"default, stored", u"%[repeat count]%x%[endrepeat]%"_s, {},
         {QVariantMap{{u"id"_s, u"count"_s}, {u"default"_s, 1}}, QVariantMap{{u"id"_s, u"count"_s}, {u"default"_s, u"4"_s}}},
         u"xxxx"_s, {{u"count"_s, 4}}},
        {"default 0 falls back to 1", u"%[repeat count]%x%[endrepeat]%"_s, {{u"count"_s, 0}}, {countDefault0}, u"x"_s,
         {{u"count"_s, 0}, {u"count"_s, 1}}},
        {"no default falls back to 1", u"%[repeat count]%x%[endrepeat]%"_s, {}, {}, u"x"_s, {{u"count"_s, 1}}},
        {"a negative property removes the block", u"a%[repeat count]%x%[endrepeat]%b"_s, {{u"count"_s, -1}}, {},
         u"ab"_s, {}},
        {"a negative default removes the block", u"a%[repeat count]%x%[endrepeat]%b"_s, {},
         {QVariantMap{{u"id"_s, u"count"_s}, {u"default"_s, -2}}}, u"ab"_s, {{u"count"_s, -2}}},
        // A literal negative count is no property: one copy, and "-1" is set to 1.
        {"a literal negative count", u"a%[repeat -1]%x%[endrepeat]%b"_s, {}, {}, u"axb"_s, {{u"-1"_s, 1}}},
        {"a literal zero", u"%[repeat 0]%x%[endrepeat]%"_s, {}, {}, u"x"_s, {{u"0"_s, 1}}},
        // The count text is kept as captured, trailing space included.
        {"the count text keeps its trailing space", u"%[repeat count ]%x%[endrepeat]%"_s, {{u"count"_s, 3}}, {}, u"x"_s,
         {{u"count "_s, 1}}},
        {"nested", u"%[repeat 2]%a%[repeat 2]%b%[endrepeat]%%[endrepeat]%"_s, {}, {}, u"abbabb"_s, {}},
        {"blocks in sequence", u"%[repeat 2]%a%[endrepeat]%-%[repeat 3]%b%[endrepeat]%"_s, {}, {}, u"aa-bbb"_s, {}},
        {"every equal block, in any case", u"%[repeat 2]%a%[endrepeat]%%[REPEAT 2]%A%[ENDREPEAT]%"_s, {}, {},
         u"aaaa"_s, {}},
        {"an evaluated count", u"%[repeat %id=count%]%x%[endrepeat]%"_s, {{u"count"_s, 2}}, {}, u"xx"_s, {}},
        {"an expression count", u"%[repeat %( 1 + 2 )%]%x%[endrepeat]%"_s, {}, {}, u"xxx"_s, {}},
    };
    // A fresh context per row keeps writes apart. The values map answers %id=count% with "2",
    // which is what the evaluated-count row reads.
    for (const Case &c : cases) {
        QJRecordingRepeatContext context;
        context.custom = c.custom;
        context.definitions = c.definitions;
        context.values.values = {{u"count"_s, u"2"_s}};
        EXPECT_EQ(expanded(c.input, context), c.output) << c.name;
        // Writes compare as an ordered list, so an extra, missing or reordered write fails the
        // row.
        EXPECT_EQ(context.writes, c.writes) << c.name;
    }
}

TEST(QJRepeatExpander, NearMissesAreLeftAlone)
{
    // Each input breaks one part of the block syntax; the expander must return it unchanged and
    // write nothing.
    const QString inputs[] = {
        u"%[repeat]%x%[endrepeat]%"_s,          // no white space after "repeat"
        u"%[repeat 2]%x"_s,                      // no end tag
        u"%[repeat 2x%[endrepeat]%"_s,           // the header never closes with "]%"
        u"%[repeat 2] %x%[endrepeat]%"_s,        // "]" not followed by "%"
        u"%[endrepeat]%%[repeat 2]%x"_s,         // the end tag comes before
    };
    for (const QString &input : inputs) {
        QJRecordingRepeatContext context;
        EXPECT_EQ(expanded(input, context), input);
        EXPECT_TRUE(context.writes.isEmpty()) << input.toStdString();
    }
}

TEST(QJRepeatExpander, EvaluatedCountReplacesItsTextEverywhere)
{
    // The count text is replaced throughout the template, as the template
    // language has always done.
    QJRecordingRepeatContext context;
    context.values.values = {{u"n"_s, u"2"_s}};
    // Trace: the count text %id=n% evaluates to "2", both of its occurrences become "2", and the
    // block then gives "x" twice, so the result is "2 xx".
    EXPECT_EQ(expanded(u"%id=n% %[repeat %id=n%]%x%[endrepeat]%"_s, context), u"2 xx"_s);
}

// Four caps in turn: a literal count past the copy cap, nested blocks past the text-length cap, a
// count that doubles itself, and a count that resolves to itself. Then a null input.
TEST(QJRepeatExpander, CapsBoundCopiesSizeAndRounds)
{
    {
        QJLogCapture log;
        QJRecordingRepeatContext context;
        // Each copy is one character, so the length of the result equals the number of copies
        // kept.
        const QString text = expanded(u"%[repeat 2000000000]%x%[endrepeat]%"_s, context);
        EXPECT_EQ(text.size(), QJRepeatExpander::maxCopies);
        EXPECT_TRUE(log.contains(u"is cut to 10000"_s));
    }
    {
        // Nested blocks multiply; the expansion that would pass the size cap is
        // left as it stands and the rounds stop.
        QJLogCapture log;
        QJRecordingRepeatContext context;
        const QString input = u"%[repeat 10000]%%[repeat 10000]%abcdefgh%[endrepeat]%%[endrepeat]%"_s;
        const QString text = expanded(input, context);
        EXPECT_LE(text.size(), QJTemplateLimits::maxTextLength);
        // The outer header is still in front of expanded inner text: the inner block went through
        // and the outer one was given up.
        EXPECT_TRUE(text.startsWith(u"%[repeat 10000]%abcdefgh"_s));
        EXPECT_TRUE(log.contains(u"longer than"_s));
    }
    {
        // A count whose value holds its own token twice doubles each round until
        // the size cap ends its evaluation; the count text then names no
        // property, and the block gives one copy.
        QJLogCapture log;
        QJRecordingRepeatContext context;
        context.values.values = {{u"self"_s, u"%id=self%%id=self%"_s}};
        // One "x" shows that the header and end tag are still consumed even though the count never
        // settled.
        EXPECT_EQ(expanded(u"%[repeat %id=self%]%x%[endrepeat]%"_s, context), u"x"_s);
        EXPECT_TRUE(log.contains(u"longer than"_s));
    }
    {
        // A count that resolves to itself leaves the text unchanged: the rounds end.
        QJRecordingRepeatContext context;
        context.values.values = {{u"same"_s, u"%id=same%"_s}};
        // Here even the header stays, unlike the doubling case above, where the block still gave
        // one copy.
        EXPECT_EQ(expanded(u"%[repeat %id=same%]%x%[endrepeat]%"_s, context), u"%[repeat %id=same%]%x%[endrepeat]%"_s);
    }
    QJRecordingRepeatContext context;
    QString none;
    QJRepeatExpander::replaceRepeats(none, context);
    // A null string must come back null rather than empty.
    EXPECT_TRUE(none.isNull());
}

TEST(QJRepeatExpander, OccurrencesDoNotOverlapAndIgnoreCase)
{
    // "aAaa" matches at 0 ("aA") and 2 ("aa"), giving 2. In "aaa" the next search starts after the
    // first match, giving 1. A null needle counts 0.
    EXPECT_EQ(QJRepeatExpander::occurancesOf(u"aa"_s, u"aAaa"_s), 2);
    EXPECT_EQ(QJRepeatExpander::occurancesOf(u"aa"_s, u"aaa"_s), 1);
    EXPECT_EQ(QJRepeatExpander::occurancesOf(QString(), u"a"_s), 0);
}

TEST(QJRepeatSearch, SpaceIsIcusWhiteSpace)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    // ICU's \s is compiled once and serves as the reference for every single-unit string.
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(u"\\s", 0, parseError, status));
    ASSERT_TRUE(U_SUCCESS(status));
    // Every BMP code unit is tried; units in the surrogate range are skipped because a lone
    // surrogate is not a full character for the matcher.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xd800 && c < 0xe000)
            continue;
        const icu::UnicodeString one{UChar(c)};
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(one, status));
        // The code unit is printed on failure so that a mismatch names the character.
        ASSERT_EQ(QJRepeatSearch::isRegexSpace(char16_t(c)), bool(matcher->matches(status))) << int(c);
    }
}
