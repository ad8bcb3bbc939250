/*
 * Unit tests for each template pass alone: token replacement and its count, the id and modifier
 * handed to the context, integer and string expressions, mode and value conditionals, and the caps
 * on rounds, size and match time. Most rows give the input, the expected text and the count the
 * pass returns. Counts matter because callers repeat a pass until it returns 0.
 */
#include "QJFakeTemplateContext.h"

#include "nodes/template/QJTemplateEngine.h"
#include "nodes/template/QJTemplateLimits.h"

#include "foundation/QJLog.h"

#include "nodes/template/QJNumericConditionalPass.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One smart-info pass in edit mode with a null path; the count comes back through the pointer.
QString replacedSmartInfo(const QString &input, QJFakeTemplateContext &context, int *count)
{
    QString text = input;
    *count = QJTemplateEngine::replaceSmartInfoIn(text, context, false, QString());
    return text;
}

// Runs the whole conditional loop with a fresh context whose preview flag the caller sets.
QString conditionals(const QString &input, bool forPublish, bool previewMode = false)
{
    QJFakeTemplateContext context;
    context.previewMode = previewMode;
    QString text = input;
    QJTemplateEngine::replaceConditionalsIn(text, forPublish, context);
    return text;
}

} // namespace

TEST(QJTemplateSmartInfo, ReplacesTokensAndCountsEveryOccurrence)
{
    struct Case {
        QString input;
        QString output;
        int count;
    };
    // Trace for "%id=a% %id=b%": a becomes "%id=b%", and the later b token then replaces both
    // copies and counts two, three replacements in all. "%id=c%" counts 1 because only c's own
    // token was found in the text.
    const Case cases[] = {
        {u"<%id=title%>"_s, u"<Title>"_s, 1},
        {u"%id=missing%!"_s, u"!"_s, 1},
        {u"%id=title% and %id=title%"_s, u"Title and Title"_s, 2},
        // The second token's text was put in by the first replacement: replaced too.
        {u"%id=a% %id=b%"_s, u"B B"_s, 3},
        // A value holding a token leaves it for the next round.
        {u"%id=c%"_s, u"%id=b%"_s, 1},
        // Not tokens: upper-case "ID", a space before "=", no closing "%", a
        // trailing space after a modifier.
        {u"%ID=title% %id =title% %id=title"_s, u"%ID=title% %id =title% %id=title"_s, 0},
        {u"%id=title + x %"_s, u"%id=title + x %"_s, 0},
        // "2" is an operator too: an empty operand follows it.
        {u"%id=title + 2 %"_s, u"Title"_s, 1},
        // A closing "%" never opens the next token.
        {u"%id=title%id=title%"_s, u"Titleid=title%"_s, 1},
    };
    for (const Case &c : cases) {
        QJFakeTemplateContext context;
        context.values = {{u"title"_s, u"Title"_s}, {u"a"_s, u"%id=b%"_s}, {u"b"_s, u"B"_s},
                          {u"c"_s, u"%id=b%"_s}};
        // Starts at -1 so that a count never written shows up as a failure.
        int count = -1;
        EXPECT_EQ(replacedSmartInfo(c.input, context, &count), c.output) << c.input.toStdString();
        EXPECT_EQ(count, c.count) << c.input.toStdString();
    }
}

TEST(QJTemplateSmartInfo, HandsTheIdAndOnlyTheLastModifier)
{
    struct Case {
        QString input;
        QString key;
        QVariantMap modifiers;
    };
    // Expected modifier maps: an operator alone, or an operator with its operand.
    const auto op = [](const QString &o) { return QVariantMap{{u"operator"_s, o}}; };
    const auto both = [](const QString &o, const QString &operand) {
        return QVariantMap{{u"operator"_s, o}, {u"operand"_s, operand}};
    };
    // Trace: in "%id=a+1*2%" the pair "+1" is dropped and only "*" with "2" reaches the context.
    // "link-href" stays whole as the id, while " -href" after a space becomes operator "-" with
    // operand "href".
    const Case cases[] = {
        {u"%id=title%"_s, u"title"_s, {}},
        {u"%id=a+1*2%"_s, u"a"_s, both(u"*"_s, u"2"_s)},
        {u"%id=link-href%"_s, u"link-href"_s, {}},
        {u"%id=link -href%"_s, u"link"_s, both(u"-"_s, u"href"_s)},
        {u"%id=feed.items.0.title%"_s, u"feed"_s, both(u"."_s, u"items.0.title"_s)},
        {u"%id=c +%"_s, u"c"_s, op(u"+"_s)},
        {u"%id=c * 3%"_s, u"c"_s, both(u"*"_s, u"3"_s)},
        // The operator class is the range "+" to "\", so capitals and "[" are operators.
        {u"%id=cA[b%"_s, u"cA"_s, both(u"["_s, u"b"_s)},
        {u"%id=c\\x%"_s, u"c"_s, both(u"\\"_s, u"x"_s)},
        {u"%id=%"_s, u""_s, {}},
    };
    for (const Case &c : cases) {
        QJFakeTemplateContext context;
        QString text = c.input;
        // forPublish true and path "../" must reach the context unchanged.
        QJTemplateEngine::replaceSmartInfoIn(text, context, true, u"../"_s);
        // Exactly one context call per token, even for the empty id.
        ASSERT_EQ(context.calls.size(), 1) << c.input.toStdString();
        EXPECT_EQ(context.calls[0].key, c.key) << c.input.toStdString();
        EXPECT_EQ(context.calls[0].modifiers, c.modifiers) << c.input.toStdString();
        EXPECT_TRUE(context.calls[0].forPublish);
        EXPECT_EQ(context.calls[0].path, u"../"_s);
    }
}

TEST(QJTemplateSmartInfo, ValuesComeOutByteForByte)
{
    QJFakeTemplateContext context;
    const QString value = u"$1 $9 \\1 \\ </script><script>alert('x')</script> \u00a0"_s;
    context.values = {{u"v"_s, value}};
    int count = 0;
    // The value goes in verbatim: "$1", "\1" and "\" are not read as back-references or escapes,
    // and markup is not encoded.
    EXPECT_EQ(replacedSmartInfo(u"[%id=v%]"_s, context, &count), u'[' + value + u']');
}

TEST(QJTemplateSmartInfo, RoundsStopAtTheCaps)
{
    const QString token = u"%id=s%"_s;
    {
        // A value holding its own token: every round replaces one.
        QJFakeTemplateContext context;
        // Each round replaces the token with itself, so the rounds run to the cap and the text
        // ends as it began.
        context.values = {{u"s"_s, token}};
        QJLogCapture log;
        QString text = token;
        EXPECT_EQ(QJTemplateEngine::replaceSmartInfoUntilDone(text, context, false, QString()),
                  QJTemplateLimits::maxSmartInfoRounds);
        EXPECT_EQ(text, token);
        EXPECT_TRUE(log.contains(u"stopped after 10 rounds"_s));
    }
    // With 2 or 40 copies per value, the token count multiplies each round until the next round
    // would pass the length cap.
    for (const int fold : {2, 40}) {
        // A value holding its token many times would grow without end.
        QJFakeTemplateContext context;
        context.values = {{u"s"_s, token.repeated(fold)}};
        QJLogCapture log;
        QString text = token;
        QJTemplateEngine::replaceSmartInfoUntilDone(text, context, false, QString());
        EXPECT_LE(text.size(), QJTemplateLimits::maxTextLength);
        EXPECT_TRUE(text.startsWith(token));
        // A length that is a whole multiple of the token shows that no replacement was cut short
        // partway.
        EXPECT_EQ(text.size() % token.size(), 0);
        EXPECT_TRUE(log.contains(u"round abandoned"_s)) << fold;
    }
}

TEST(QJTemplateExpressions, IntegerExpressions)
{
    struct Case {
        QString input;
        QString output;
        int count;
    };
    // Worked results: 1 << 33 gives 2, and -1 << 31 gives the int minimum. 2147483647 + 1 wraps to
    // -2147483648, and 99999999999 equals 2147483647. A lone "&" and "=<" give 0. "1+" gives 1.
    // The inner of two nested expressions resolves while the outer waits for another call. A
    // missing ")%" or an operand "x" leaves the text and counts 0.
    const Case cases[] = {
        {u"%(5 <= 3)%"_s, u"0"_s, 1},
        {u"%(!5 <= 3)%"_s, u"1"_s, 1},
        {u"%(!!! 0 + 0)%"_s, u"1"_s, 1},
        {u"%(TRUE && 0)%"_s, u"0"_s, 1},
        {u"%( true + True )%"_s, u"2"_s, 1},
        {u"%(1 << 33)%"_s, u"2"_s, 1},
        {u"%(-8 >> 1)%"_s, u"-4"_s, 1},
        {u"%(-1 << 31)%"_s, u"-2147483648"_s, 1},
        {u"%(7 & 3)%"_s, u"0"_s, 1},
        {u"%( 3 =< 4 )%"_s, u"0"_s, 1},
        {u"%(5 --3)%"_s, u"8"_s, 1},
        {u"%( --3 == 0 )%"_s, u"1"_s, 1},
        {u"%(3 * -4)%"_s, u"-12"_s, 1},
        {u"%( 2147483647 + 1 )%"_s, u"-2147483648"_s, 1},
        {u"%( 99999999999 == 2147483647 )%"_s, u"1"_s, 1},
        {u"%(1+)%"_s, u"1"_s, 1},
        {u"%(-)%"_s, u"0"_s, 1},
        {u"%( 2 > 1 )% %( 2 > 1 )%"_s, u"1 1"_s, 2},
        {u"%( %( 2 * 3 )% > 5 )%"_s, u"%( 6 > 5 )%"_s, 1},
        {u"%( 1 + 2 )"_s, u"%( 1 + 2 )"_s, 0},
        {u"%( 1 + x )%"_s, u"%( 1 + x )%"_s, 0},
    };
    for (const Case &c : cases) {
        QString text = c.input;
        EXPECT_EQ(QJTemplateEngine::replaceBinaryIntegerExpressionsIn(text), c.count) << c.input.toStdString();
        EXPECT_EQ(text, c.output) << c.input.toStdString();
    }
}

TEST(QJTemplateExpressions, StringComparisonsAndTheirOrder)
{
    struct Case {
        QString input;
        QString output;
        int count;
    };
    // A ")%" inside quotes does not end the expression; "=!" is no operator, so that text stays
    // and counts 0.
    const Case cases[] = {
        {u"%(\"abc\" == \"abc\")%"_s, u"1"_s, 1},
        {u"%(\"abc\" != \"ABC\")%"_s, u"1"_s, 1},
        {u"%( \"a\" == \"b\" )%"_s, u"0"_s, 1},
        {u"%(\"\"==\"\")%"_s, u"1"_s, 1},
        {u"%(\"a)%\" == \"a)%\")%"_s, u"1"_s, 1},
        {u"%(\"a\" =! \"a\")%"_s, u"%(\"a\" =! \"a\")%"_s, 0},
        // Integers first, then strings: one call resolves both kinds.
        {u"%( 1 == 1 )%%(\"x\" == \"x\")%"_s, u"11"_s, 2},
    };
    for (const Case &c : cases) {
        QString text = c.input;
        // replaceExpressionsIn resolves both kinds in one call, and the count covers both.
        EXPECT_EQ(QJTemplateEngine::replaceExpressionsIn(text), c.count) << c.input.toStdString();
        EXPECT_EQ(text, c.output) << c.input.toStdString();
    }
}

TEST(QJTemplateConditionals, ModeOperationsAnswerTheirCounts)
{
    struct Case {
        QString input;
        bool forEditMode;
        QString output;
        int count;
    };
    const Case cases[] = {
        {u"%[if edit]%a%[endif]%"_s, true, u"a"_s, 1},
        {u"%[if edit]%a%[endif]%"_s, false, u""_s, 1},
        {u"%[if !edit]%a%[endif]%"_s, true, u""_s, 1},
        // Only the last opening tag can match: the negated pattern resolves it, and
        // the earlier one waits for the next round.
        {u"%[if edit]%a%[endif]%%[if !edit]%b%[endif]%"_s, true, u"%[if edit]%a%[endif]%"_s, 1},
        // The positive pattern resolves the last, the negated one the one before.
        {u"%[if !edit]%a%[endif]%%[if edit]%b%[endif]%"_s, true, u"b"_s, 2},
        // A tag whose closing "%" begins the last tag can still match.
        {u"%[if edit]%[if 1]%x%[endif]%"_s, true, u"[if 1]%x"_s, 1},
        {u"%[if edit]%a"_s, true, u"%[if edit]%a"_s, 0},
    };
    for (const Case &c : cases) {
        QString text = c.input;
        // forEditMode true means edit mode; the count is the number of conditionals resolved by
        // this call.
        EXPECT_EQ(QJTemplateEngine::replaceEditConditionsIn(text, c.forEditMode), c.count) << c.input.toStdString();
        EXPECT_EQ(text, c.output) << c.input.toStdString();
    }
}

TEST(QJTemplateConditionals, ModeMatrix)
{
    const QString input = u"%[if edit]%E%[endif]%%[if !edit]%e%[endif]%%[if preview]%V%[endif]%"
                          "%[if !preview]%v%[endif]%%[if publish]%P%[endif]%%[if !publish]%p%[endif]%"_s;
    // Edit mode ignores the preview flag, giving "Evp" both times. When publishing, preview gives
    // "eVp" and its absence "evP", so publish counts as true only when not previewing.
    EXPECT_EQ(conditionals(input, false, false), u"Evp"_s);
    EXPECT_EQ(conditionals(input, false, true), u"Evp"_s);
    EXPECT_EQ(conditionals(input, true, true), u"eVp"_s);
    EXPECT_EQ(conditionals(input, true, false), u"evP"_s);
}

TEST(QJTemplateConditionals, LoopResolvesNestingValuesAndCases)
{
    struct Case {
        QString input;
        bool forPublish;
        QString output;
    };
    // In edit mode the inner "if 1" also resolves, giving "xyz"; in publish mode the outer block
    // goes whole.
    const QString nested = u"%[if edit]%x%[if 1]%y%[endif]%z%[endif]%"_s;
    // Worked values: "00", "!0", "! 0" and "True" count as true, while "0" and "False" count as
    // false. "false", "TRUE", "-1", "Edit" and "! edit" are no values, so their blocks stay. A
    // space after a mode name blocks the tag, but line breaks and tabs around a value are
    // accepted.
    const Case cases[] = {
        {u"%[if 00]%a%[else]%b%[endif]%"_s, true, u"a"_s},
        {u"%[if 0]%a%[else]%b%[endif]%"_s, true, u"b"_s},
        {u"%[if False]%a%[endif]%"_s, true, u""_s},
        {u"%[if !0]%a%[endif]%"_s, true, u"a"_s},
        {u"%[if ! 0]%a%[endif]%"_s, true, u"a"_s},
        {u"%[if True]%a%[endif]%"_s, true, u"a"_s},
        {nested, false, u"xyz"_s},
        {nested, true, u""_s},
        {u"%[if 1]%a%[endif]%-%[if 0]%b%[else]%c%[endif]%"_s, true, u"a-c"_s},
        {u"%[if %( 5 > 3 )%]%big%[endif]%"_s, true, u"big"_s},
        {u"%[if %(\"a\" == \"b\")%]%same%[else]%differ%[endif]%"_s, true, u"differ"_s},
        {u"%[if edit]%line 1\nline 2\r\n%[endif]%"_s, false, u"line 1\nline 2\r\n"_s},
        {u"%[if edit]%line 1\nline 2\r\n%[endif]%"_s, true, u""_s},
        {u"%[if\u00a0edit]%a%[endif]%"_s, false, u"a"_s},
        {u"%[if edit ]%a%[endif]%"_s, false, u"%[if edit ]%a%[endif]%"_s},
        {u"%[if\r\n1\t]%a%[endif]%"_s, true, u"a"_s},
        {u"%[if 1]%$1 \\1 $9 $%[else]%x%[endif]%"_s, true, u"$1 \\1 $9 $"_s},
        {u"%[if edit]%$9\\%[endif]%"_s, false, u"$9\\"_s},
        // Case rules and values that are no values: all stay.
        {u"%[if false]%a%[endif]%"_s, true, u"%[if false]%a%[endif]%"_s},
        {u"%[if TRUE]%a%[endif]%"_s, true, u"%[if TRUE]%a%[endif]%"_s},
        {u"%[IF edit]%a%[endif]%"_s, false, u"%[IF edit]%a%[endif]%"_s},
        {u"%[if Edit]%a%[endif]%"_s, false, u"%[if Edit]%a%[endif]%"_s},
        {u"%[if edit]%a%[ENDIF]%"_s, false, u"%[if edit]%a%[ENDIF]%"_s},
        {u"%[if ! edit]%a%[endif]%"_s, false, u"%[if ! edit]%a%[endif]%"_s},
        {u"%[if -1]%a%[endif]%"_s, true, u"%[if -1]%a%[endif]%"_s},
        // A malformed last tag blocks every conditional before it.
        {u"%[if 1]%a%[endif]%%[if foo]%b%[endif]%"_s, true, u"%[if 1]%a%[endif]%%[if foo]%b%[endif]%"_s},
        // The same conditional written twice goes at once.
        {u"%[if 1]%a%[endif]%%[if 1]%a%[endif]%"_s, true, u"aa"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conditionals(c.input, c.forPublish), c.output) << c.input.toStdString();
}

TEST(QJTemplateConditionals, NumericConditionalCountsEveryCopy)
{
    QString text = u"%[if 1]%a%[endif]%%[if 1]%a%[endif]%"_s;
    // Two identical conditionals go in one call, yet the count is 2, one per copy.
    EXPECT_EQ(QJNumericConditionalPass::replaceNumericConditionsIn(text), 2);
    EXPECT_EQ(text, u"aa"_s);
}

TEST(QJTemplateRobustness, LaterConstructsResolveAfterPathologicalPrefixes)
{
    QJFakeTemplateContext context;
    context.values = {{u"t"_s, u"T"_s}};
    // The tail holds one token, one expression and one edit conditional; after every long prefix
    // it must still become "T 2 kept".
    const QString tail = u"\n%id=t% %(1+1)% %[if edit]%kept%[endif]%"_s;
    // 10000 characters of repeated operator runs.
    const QString operators = QString(u"=!-<"_s).repeated(2500);
    struct Case {
        QString prefix;
        QString output;
    };
    // Prefixes of about 10000 characters that almost form a token or an expression; apart from the
    // last row, they stay as written.
    const Case cases[] = {
        {u"%id=a"_s + QString(10000, u'1') + u" x"_s, u"%id=a"_s + QString(10000, u'1') + u" x"_s},
        {u"%id=A"_s + QString(10000, u'B') + u" x"_s, u"%id=A"_s + QString(10000, u'B') + u" x"_s},
        {u"%("_s + operators, u"%("_s + operators},
        {u"%("_s + operators + u" x)%"_s, u"%("_s + operators + u" x)%"_s},
        // A run of operators between empty operands is an unknown operator: 0.
        {u"%("_s + operators + u")%"_s, u"0"_s},
    };
    for (const Case &c : cases) {
        QString text = c.prefix + tail;
        // Token rounds first, then the conditional loop in edit mode, in the order the passes take
        // in the differential comparison.
        QJTemplateEngine::replaceSmartInfoUntilDone(text, context, false, QString());
        QJTemplateEngine::replaceConditionalsIn(text, false, context);
        EXPECT_EQ(text, c.output + u"\nT 2 kept"_s);
    }
    // Unresolvable conditionals block the ones before them, but not expressions.
    const QString blocking[] = {
        u"%[if 1]%"_s.repeated(5000),
        u"%[if 1]%"_s + u"%[else]%"_s.repeated(5000),
        u"%[if 1]%a%[endif]%"_s.repeated(5000) + u"%[if foo]%b%[endif]%"_s,
    };
    // Each prefix repeats its piece 5000 times. The expected "6 " followed by the untouched prefix
    // shows that the call finishes and the expression in front still resolves.
    for (const QString &prefix : blocking) {
        QString text = u"%(2*3)% "_s + prefix;
        QJTemplateEngine::replaceConditionalsIn(text, true, context);
        EXPECT_EQ(text, u"6 "_s + prefix);
    }
}

TEST(QJTemplateRobustness, ATinyTimeLimitSkipsOnlyTheSlowCandidate)
{
    // Sets a match time limit of 1 through a scope object for this test.
    QJTemplateLimits::MatchTimeLimitScope limit(1);
    QJLogCapture log;
    QJFakeTemplateContext context;
    // A conditional spanning over a million characters cannot match within that limit, so it is
    // logged and left as it is, while the expression before it still gives 6.
    const QString slow = u"%[if edit]%"_s + QString(1 << 20, u'x') + u"%[endif]%"_s;
    QString text = u"%(2*3)% "_s + slow;
    QJTemplateEngine::replaceConditionalsIn(text, false, context);
    EXPECT_EQ(text, u"6 "_s + slow);
    EXPECT_TRUE(log.contains(u"took too long"_s));
}
