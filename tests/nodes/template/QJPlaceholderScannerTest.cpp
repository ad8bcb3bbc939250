/*
 * Tests the placeholder scanner: the pattern text and kind list it is built from, which
 * placeholder is found first, what each capture group holds, and how named arguments are read. Two
 * helpers bind placeholders one search at a time and all at once through replaceAll. Fixed and
 * xorshift-generated templates then check that both bindings give the same text and the same
 * order. One test also checks that replaceAll keeps an unchanged text's buffer shared.
 */
#include "nodes/template/QJInstantiationPatterns.h"
#include "nodes/template/QJPlaceholderScanner.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(QJPlaceholderScanner, PatternIsTheStoredFormatWithTheKind)
{
    // An argument value is either digits or a quoted text; an unquoted word such as x is not
    // accepted.
    EXPECT_EQ(QJInstantiationPatterns::placeholderPatternText(u"image"_s),
              uR"re(%image((="([^"]*)")|( *-([^"=]*)=(([0-9]+)|("([^"]*)"))))*%)re"_s);
    // The list order is the binding order, and "Text" and "cairn" are not kinds.
    EXPECT_EQ(QJInstantiationPatterns::placeholderKinds(),
              (QStringList{u"html"_s, u"image"_s, u"text"_s, u"slice"_s, u"cloud"_s, u"cloudImage"_s}));
}

TEST(QJPlaceholderScanner, FirstOfTheFirstKindThatHasOne)
{
    struct Case {
        QString text;
        QStringList kinds;
        QString kind; // null: none
        int start;
    };
    const QStringList all = QJInstantiationPatterns::placeholderKinds();
    // Kind order beats position, as "%text% %image%" finds image at 7 shows. "%cloud" followed by
    // "Image" matches neither arguments nor the closing "%". Kinds are case-sensitive, "%texts%"
    // is no placeholder, and "-a=x" has no valid value. An unknown kind simply finds nothing.
    const Case cases[] = {
        {u"%text% %image%"_s, all, u"image"_s, 7},
        {u"%text% %image%"_s, {u"text"_s}, u"text"_s, 0},
        {u"%cloudImage% %cloud%"_s, all, u"cloud"_s, 13},
        {u"%cloudImage%"_s, {u"cloud"_s}, QString(), 0},
        {u"%Text% %texts% %text"_s, all, QString(), 0},
        {u"%text -a=x% %text%"_s, {u"text"_s}, u"text"_s, 12},
        {u"%slice%"_s, {u"nothing"_s, u"slice"_s}, u"slice"_s, 0},
    };
    for (const Case &c : cases) {
        const auto found = QJPlaceholderScanner::firstOf(c.kinds, c.text);
        ASSERT_EQ(found.has_value(), !c.kind.isNull()) << c.text.toStdString();
        if (found) {
            EXPECT_EQ(found->kind, c.kind) << c.text.toStdString();
            EXPECT_EQ(found->start, c.start) << c.text.toStdString();
        }
    }
}

TEST(QJPlaceholderScanner, GroupsAsIcuKeepsThem)
{
    struct Case {
        QString text;
        QString defaultText, name, digits, quoted;
        bool named;
    };
    // By the test's own expectation, an argument whose quoted value is empty does not count as a
    // named argument.
    const Case cases[] = {
        {u"%text=\"Welcome\"%"_s, u"Welcome"_s, u""_s, u""_s, u""_s, false},
        {u"%image -imageScale=50 -imageQuality=90%"_s, u""_s, u"imageQuality"_s, u"90"_s, u""_s, true},
        // The digits of the earlier argument stay in group 7 beside a later quoted value.
        {u"%html -a=1 -encode=\"php\"%"_s, u""_s, u"encode"_s, u"1"_s, u"php"_s, true},
        {u"%text -a=\"\"%"_s, u""_s, u"a"_s, u""_s, u""_s, false},
        // A name may hold anything but a double quote and "=".
        {u"%text -a b%c=2%"_s, u""_s, u"a b%c"_s, u"2"_s, u""_s, true},
    };
    for (const Case &c : cases) {
        const auto found = QJPlaceholderScanner::firstOf({u"html"_s, u"image"_s, u"text"_s}, c.text);
        ASSERT_TRUE(found) << c.text.toStdString();
        EXPECT_EQ(found->text, c.text);
        EXPECT_EQ(found->defaultText, c.defaultText) << c.text.toStdString();
        EXPECT_EQ(found->name, c.name) << c.text.toStdString();
        EXPECT_EQ(found->digits, c.digits) << c.text.toStdString();
        EXPECT_EQ(found->quotedValue, c.quoted) << c.text.toStdString();
        EXPECT_EQ(found->hasNamedArguments(), c.named) << c.text.toStdString();
    }
}

TEST(QJPlaceholderScanner, NamedArgumentsAreTextAndTheLaterWins)
{
    // Digits are also returned as text, and the second imageScale overwrites the first.
    EXPECT_EQ(QJPlaceholderScanner::namedArguments(u"%image -imageScale=50 -imageScale=\"75\" -x=\"a b\"%"_s),
              (QVariantMap{{u"imageScale"_s, u"75"_s}, {u"x"_s, u"a b"_s}}));
    EXPECT_FALSE(QJPlaceholderScanner::namedArguments(u"%text=\"Hello\"%"_s).has_value());
    EXPECT_FALSE(QJPlaceholderScanner::namedArguments(u"%text%"_s).has_value());
}

TEST(QJPlaceholderScanner, LongNearMissesStayLinear)
{
    // Thousands of openings whose arguments never close: each is read once.
    QString text;
    // 20000 copies of "%text -a" make a 160000-character text with a single "=\"%" at its end,
    // where the open quote never closes.
    for (int i = 0; i < 20000; ++i)
        text += u"%text -a"_s;
    text += u"=\"%"_s;
    EXPECT_FALSE(QJPlaceholderScanner::firstOf({u"text"_s}, text).has_value());
}

namespace {

struct Binding
{
    QString text;
    QStringList placeholders; // kind, then the whole placeholder, in binding order
};

// Instantiation's reading one placeholder at a time: the first of the first kind
// that has one, replaced, and the text searched again from the start.
Binding oneAtATime(const QStringList &kinds, QString text, int firstIndex)
{
    Binding result;
    // The search always restarts from the start of the text after each replacement, and the index
    // goes up once per binding, starting at firstIndex.
    for (int index = firstIndex; const auto found = QJPlaceholderScanner::firstOf(kinds, text); ++index) {
        result.placeholders << found->kind << found->text;
        text.replace(found->start, found->end - found->start, u"%"_s + QString::number(index) + u"%"_s);
    }
    result.text = text;
    return result;
}

Binding allAtOnce(const QStringList &kinds, QString text, int firstIndex)
{
    Binding result;
    // replaceAll edits text in place and returns the bound placeholders in binding order.
    for (const QJPlaceholder &found : QJPlaceholderScanner::replaceAll(kinds, text, firstIndex))
        result.placeholders << found.kind << found.text;
    result.text = text;
    return result;
}

void expectSameBinding(const QStringList &kinds, const QString &text, int firstIndex = 0)
{
    const Binding expected = oneAtATime(kinds, text, firstIndex);
    const Binding actual = allAtOnce(kinds, text, firstIndex);
    EXPECT_EQ(actual.text, expected.text) << text.toStdString();
    EXPECT_EQ(actual.placeholders, expected.placeholders) << text.toStdString();
}

} // namespace

TEST(QJPlaceholderScanner, ReplaceAllBindsByKindThenPosition)
{
    const QStringList all = QJInstantiationPatterns::placeholderKinds();
    QString text = u"<p>%text=\"a\"%</p>%image -imageScale=50%%html%<b>%text%</b>%cloudImage% %slice%"_s;
    const QList<QJPlaceholder> bound = QJPlaceholderScanner::replaceAll(all, text, 3);
    QStringList kinds;
    for (const QJPlaceholder &each : bound)
        kinds << each.kind;
    // Binding runs by kind order, then by position. With firstIndex 3, html gets 3, image 4, the
    // two texts 5 and 6, slice 7 and cloudImage 8. cloud has no match, so slice comes before
    // cloudImage.
    EXPECT_EQ(kinds, (QStringList{u"html"_s, u"image"_s, u"text"_s, u"text"_s, u"slice"_s, u"cloudImage"_s}));
    EXPECT_EQ(text, u"<p>%5%</p>%4%%3%<b>%6%</b>%8% %7%"_s);
    // Index 2 is the first text placeholder, the one that carries the default "a".
    EXPECT_EQ(bound.at(2).defaultText, u"a"_s);
}

TEST(QJPlaceholderScanner, ReplaceAllLeavesATextWithoutPlaceholdersShared)
{
    // Every node of a block type keeps its template text: unchanged, it must
    // stay one buffer shared with the block type's.
    const QString original = u"<div style=\"color: %id=tint%\">%id=title% %text -a=x%</div>"_s;
    QString text = original;
    EXPECT_TRUE(QJPlaceholderScanner::replaceAll(QJInstantiationPatterns::placeholderKinds(), text, 0).isEmpty());
    // Tokens such as %id=title% and the near miss "%text -a=x%" are no placeholders, so the text
    // must keep the very same buffer as the original.
    EXPECT_EQ(text.constData(), original.constData());
}

TEST(QJPlaceholderScanner, ReplaceAllEqualsReplacingOneAtATime)
{
    const QStringList all = QJInstantiationPatterns::placeholderKinds();
    // Placeholders apart, and ones that share a "%", nest in a default or an
    // argument, or are only complete once a placeholder inside them is replaced.
    const QString cases[] = {
        u""_s,
        u"no placeholders %"_s,
        u"%text% %html% %image -imageScale=50 -x=\"a b\"% %text=\"x\"%"_s,
        u"%text%html%"_s,
        u"%html%text%"_s,
        u"%text=\"a %html% b\"%"_s,
        u"%html=\"a %text% b\"%"_s,
        u"%text=\"a%html=\"b\"%\"%"_s,
        u"%text -a=\"%image%\"% %image%"_s,
        u"%text -a b%html%c=2%"_s,
        u"%text=\"unclosed %html% %image%"_s,
        u"%cloudImage%cloud% %cloud%cloudImage%"_s,
        u"%text -a=%html -b=5%"_s,
        u"%%text%%%html%%"_s,
    };
    for (const QString &text : cases) {
        expectSameBinding(all, text);
        // The second run checks a shorter kind list and a non-zero first index.
        expectSameBinding({u"text"_s, u"html"_s}, text, 5);
    }
}

TEST(QJPlaceholderScanner, ReplaceAllEqualsReplacingOneAtATimeOnGeneratedTemplates)
{
    // Templates strung together from the language's pieces, so that placeholders
    // of every kind meet, overlap and break off in every way.
    const QString pieces[] = {u"%"_s, u"%"_s, u"text"_s, u"html"_s, u"image"_s, u"cloud"_s, u"Image"_s, u"slice"_s,
                              u"="_s, u"\""_s, u"\""_s, u" -a="_s, u"-"_s, u"12"_s, u" "_s, u"x"_s, u"<p>"_s};
    const QStringList all = QJInstantiationPatterns::placeholderKinds();
    // Xorshift with a fixed seed gives the same 3000 templates on every run, each 1 to 24 pieces
    // long.
    std::uint32_t state = 2463534242u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = 1 + int(next() % 24);
        for (int i = 0; i < length; ++i)
            text += pieces[next() % std::size(pieces)];
        expectSameBinding(all, text);
        // Stops at the first failing template so that one fault does not report thousands of
        // cases.
        if (HasFailure())
            break;
    }
}
