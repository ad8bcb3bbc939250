/*
 * Generates random templates from a seeded grammar and checks each with
 * QJTemplateDifferential::compare. It then checks a fixed list of token layouts where reading the
 * tokens once could differ from replacing them one after another. Every choice, including the
 * preview and publish flags, draws from one mt19937, so a seed fixes the whole run. Failures print
 * the template with control and non-ASCII code units escaped. The random test stops after five
 * differences.
 */
#include "QJTemplateDifferential.h"

#include "nodes/template/QJTemplateLimits.h"

#include "support/QJEnvironmentNumber.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Templates from the language's grammar: tokens with modifiers and values that
// hold tokens, expressions with odd operator runs and out-of-range numbers, mode
// and numeric conditionals nested and in sequence, and near misses of each.
class QJTemplateGenerator
{
public:
    // The seed alone fixes the whole stream of templates and flags.
    explicit QJTemplateGenerator(uint32_t seed)
        : m_random(seed)
    {
    }

    // A top-level text has 1 to 8 pieces and a nested one 1 to 3, which keeps nested output small.
    QString text(int depth)
    {
        QString result;
        const int pieces = 1 + pick(depth == 0 ? 8 : 3);
        for (int i = 0; i < pieces; ++i)
            result += piece(depth);
        return result;
    }

    bool flip() { return pick(2) == 0; }

private:
    // Returns a value from 0 to count - 1 by modulo; count must be positive.
    int pick(int count) { return int(m_random() % uint32_t(count)); }

    // N comes from the array type, so the choice lists need no separate length.
    template<size_t N>
    QString any(const char16_t *const (&choices)[N])
    {
        return QString::fromUtf16(choices[pick(int(N))]);
    }

    // Expressions take only " "; the rare other space is a near miss.
    QString space()
    {
        // Repeated entries weight the draw: out of twelve, five are empty, five a single space,
        // one a double space and one U+00A0.
        static const char16_t *const choices[] = {u"", u"", u" ", u" ", u"  ", u"", u" ", u"", u" ", u"", u" ", u"\u00a0"};
        return any(choices);
    }

    // Tags take any white space ("\s" includes U+00A0).
    QString tagSpace()
    {
        static const char16_t *const choices[] = {u"", u" ", u" ", u"\u00a0", u"\n", u"\t", u"\r\n"};
        return any(choices);
    }

    QString token()
    {
        // The test gives values to all of these except "link-href", "none" and the empty id. "a",
        // "b", "c", "self", "twice" and "feed" hold tokens or constructs of their own.
        static const char16_t *const ids[] = {u"title", u"count", u"a", u"b", u"self", u"twice", u"link",
                                              u"link-href", u"c", u"feed", u"none", u""};
        // A mix of modifiers that form a token and ones that stop it matching, such as a space
        // after the operator.
        static const char16_t *const modifiers[] = {u"", u"", u" -href", u"+1*2", u".encodeHTML", u" * 3", u"-x",
                                                    u" +", u"+ 2", u" - ", u".items.0.title", u"::", u"[Z"};
        return u"%id="_s + any(ids) + any(modifiers) + u'%';
    }

    QString operand(int depth)
    {
        // Operands include numbers past the int range, booleans in mixed case, a spelling of false
        // with U+017F, an empty operand and a non-number.
        static const char16_t *const choices[] = {u"1", u"0", u"-3", u"--3", u"7", u"TRUE", u"true", u"False",
                                                  u"fal\u017fe", u"2147483648", u"-99999999999", u"", u"x"};
        // Expressions nest as operands only below depth 3, which bounds the recursion.
        if (depth < 3 && pick(6) == 0)
            return integerExpression(depth + 1);
        if (pick(8) == 0)
            return token();
        return any(choices);
    }

    QString integerExpression(int depth)
    {
        static const char16_t *const operators[] = {u"==", u"!=", u"+", u"-", u"*", u"&&", u"||", u"<", u"<=",
                                                    u">", u">=", u">>", u"<<", u"=", u"!", u"&", u"=<", u"-!-",
                                                    u"<<<", u"|&|", u"*-"};
        static const char16_t *const bangs[] = {u"", u"", u"", u"", u"!", u"!!", u"", u"! !"};
        // One expression in ten lacks the final "%", as a near miss.
        return u"%("_s + space() + any(bangs) + space() + operand(depth) + space() + any(operators) + space()
               + operand(depth) + space() + (pick(10) == 0 ? u")"_s : u")%"_s);
    }

    QString stringExpression()
    {
        // Quoted strings can hold ")%" or a token, which must not end the expression or be left
        // out of it.
        static const char16_t *const strings[] = {u"abc", u"ABC", u"", u"a b", u"%id=a%", u")%", u"$1"};
        static const char16_t *const operators[] = {u"==", u"!=", u"=!", u"!!"};
        return u"%("_s + space() + u'"' + any(strings) + u'"' + space() + any(operators) + space() + u'"'
               + any(strings) + u'"' + space() + u")%"_s;
    }

    QString conditional(int depth)
    {
        static const char16_t *const modes[] = {u"edit", u"!edit", u"preview", u"!preview", u"publish",
                                                u"!publish", u"edit", u"!edit", u"Edit", u"! edit"};
        static const char16_t *const values[] = {u"0", u"1", u"00", u"25", u"True", u"False", u"!0", u"! 1",
                                                 u"1", u"0", u"!True", u"false", u"TRUE", u"-1", u"foo"};
        // The tag is a mode name, a literal value, or an expression or token that later passes may
        // turn into a value.
        QString tag;
        switch (pick(3)) {
        case 0: tag = any(modes); break;
        case 1: tag = any(values); break;
        default: tag = pick(2) ? integerExpression(depth + 1) : token(); break;
        }
        QString result = u"%[if"_s + tagSpace() + tag + tagSpace() + u"]%"_s + text(depth + 1);
        // One in three gets an else branch; one in twenty gets no endif and stays unresolved.
        if (pick(3) == 0)
            result += u"%[else]%"_s + text(depth + 1);
        if (pick(20) != 0)
            result += u"%[endif]%"_s;
        return result;
    }

    QString piece(int depth)
    {
        static const char16_t *const plain[] = {u"a", u" ", u"<p>", u"x y", u"\r\n", u"\n", u"$", u"$1", u"$9",
                                                u"\\", u"\\1", u"\u00a0", u"1", u"True", u"\U0001F600"};
        static const char16_t *const nearMisses[] = {
            u"\xd800", u"\xdc00", u"%", u")", u"(", u"]%", u"[if", u"%[", u"\"", u"%ID=a%", u"%id =a%",
            u"%id=a", u"%[if foo]%", u"%[if false]%", u"%[if 1]%", u"%[endif]%", u"%[else]%", u"%(", u")%",
            u"%[if edit]%"};
        // Below depth 4, all eight choices can come up, with three of them (5 to 7) leading to
        // conditionals. From depth 4 on, only plain text and near misses remain, which ends the
        // recursion.
        const int limit = depth < 4 ? 8 : 3;
        switch (pick(limit)) {
        case 0:
        case 1: return any(plain);
        case 2: return pick(3) ? any(plain) : any(nearMisses);
        case 3: return token();
        case 4: return integerExpression(depth);
        case 5: return stringExpression();
        default: return conditional(depth);
        }
    }

    std::mt19937 m_random;
};

QString shown(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            result += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        else
            result += c;
    }
    return result;
}

} // namespace

// QJ_TEMPLATE_DIFF_COUNT raises the number of templates, QJ_TEMPLATE_DIFF_SEED
// changes them.
TEST(QJTemplateDifferential, EngineEqualsThePlainReading)
{
    // Environment numbers override the defaults of 1000 templates and the fixed seed.
    const int count = environmentNumber("QJ_TEMPLATE_DIFF_COUNT", 1000);
    const uint32_t seed = uint32_t(environmentNumber("QJ_TEMPLATE_DIFF_SEED", 20261214));
    QJTemplateGenerator generator(seed);
    int skipped = 0;
    int differences = 0;
    for (int i = 0; i < count && differences < 5; ++i) {
        const QString input = generator.text(0);
        // A fresh context per template. Its values form the chain a → b → c, with c ending in an
        // expression, plus a value that holds its own token and one that holds a conditional.
        QJFakeTemplateContext context;
        context.showModifiers = true;
        // The flips draw from the same stream as the templates, so adding or moving any draw
        // changes every later template for a given seed.
        context.previewMode = generator.flip();
        context.values = {{u"title"_s, u"Title $1 \\ </script>"_s},
                          {u"count"_s, generator.flip() ? u"3"_s : u"False"_s},
                          {u"a"_s, u"%id=b%"_s},
                          {u"b"_s, u"B%id=c%"_s},
                          {u"c"_s, u"%(1 + 1)%"_s},
                          {u"self"_s, u"<%id=self%>"_s},
                          {u"twice"_s, u"%id=b%%id=b%"_s},
                          {u"link"_s, u"<a href=\"x\">"_s},
                          {u"feed"_s, u"%[if 1]%f%[endif]%"_s}};
        // The third flip picks publish or edit mode for this template.
        const QJTemplateComparison comparison = QJTemplateDifferential::compare(input, context, generator.flip());
        if (comparison.skipped)
            ++skipped;
        if (!comparison.difference.isEmpty()) {
            ++differences;
            ADD_FAILURE() << "template " << i << " \"" << shown(input).toStdString() << "\"\n"
                          << shown(comparison.difference).toStdString();
        }
    }
    // With the default count, up to 10 skips on time are tolerated; more fails the test.
    EXPECT_LE(skipped, count / 100) << "the reference passed its time limit on " << skipped << " templates";
}

// Values without "%" let a round read the text once; these texts are the ones
// where that reading would differ from replacing token after token, and the
// ones just short of them.
TEST(QJTemplateDifferential, OneReadingOfTokensEqualsThePlainReading)
{
    // Each layout places "%" characters where a value could join with text after it to form a new
    // token.
    const QString inputs[] = {
        u"<p style=\"color: %id=x%\">%id=y%</p>"_s,
        u"%id=x% and %id=x% and %id=y%"_s,
        u"%id=x%%id=y%"_s,           // adjacent: the second's "%" closes the first
        u"%id=x%id=y%"_s,            // the closing "%" opens "id=..."
        u"%id=a %id=s%% %id=a +b%"_s, // the value completes a later token
        u"%id=g%id=y%"_s,
        u"50% of %id=x%"_s,          // a "%" in no token
        u"%id=x%i %id=y%%"_s,
        u"%id=n%%id=n%"_s,           // no value: ""
        u"%id=big% %id=big% %id=x%"_s,
    };
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        // Each layout runs in both edit and publish mode.
        for (const bool forPublish : {false, true}) {
            QJFakeTemplateContext context;
            // "y" yields "id=x", a token body waiting for a "%". "s" yields "+b", which completes
            // a modifier. "g" is a bare "%". "big" is half the length cap, so two copies reach it.
            context.values = {{u"x"_s, u"X"_s}, {u"y"_s, u"id=x"_s}, {u"a"_s, u"A"_s}, {u"s"_s, u"+b"_s}, {u"g"_s, u"%"_s},
                              {u"big"_s, QString(QJTemplateLimits::maxTextLength / 2, u'b')}};
            const QJTemplateComparison comparison = QJTemplateDifferential::compare(input, context, forPublish);
            EXPECT_TRUE(comparison.difference.isEmpty()) << comparison.difference.toStdString();
            // None of these layouts may trip the reference's time limit.
            EXPECT_FALSE(comparison.skipped);
        }
    }
}
