/*
 * Tests QJStyledText, text with attribute runs. Equality depends on the text and its attributes,
 * not on how the runs were built, and copies detach on change. Ranges count UTF-16 units.
 * replaceOccurrencesOfString counts its matches and never scans replacement text again. Replaced
 * text takes the attributes of the first replaced character, and runs given from outside are
 * clipped or padded to the text's length.
 */
#include "foundation/QJStyledText.h"

#include <gtest/gtest.h>

namespace {

// One font attribute, shared by the tests below as the "bold" styling.
const QVariantMap bold{{QJStyledText::fontAttribute, QStringLiteral("Helvetica-Bold")}};

} // namespace

TEST(QJStyledText, equalLookingTextsCompareEqualWhateverTheirHistory)
{
    QJStyledText built(QStringLiteral("ab"));
    built.append(QStringLiteral("cd"), bold);
    // Setting the same font over "ab" makes the text uniform, so the runs merge into one.
    built.addAttribute(QJStyledText::fontAttribute, QStringLiteral("Helvetica-Bold"), 0, 2);
    EXPECT_EQ(built, QJStyledText(QStringLiteral("abcd"), bold));
    ASSERT_EQ(built.runs().size(), 1u);

    QJStyledText copy = built;
    // Removing the font from "b" alone splits the text into bold "a", plain "b" and bold "cd":
    // three runs.
    copy.removeAttribute(QJStyledText::fontAttribute, 1, 1);
    EXPECT_NE(copy, built);
    EXPECT_EQ(built.attributesAt(1), bold) << "a copy is detached on change";
    EXPECT_EQ(copy.runs().size(), 3u);
    EXPECT_EQ(QVariant::fromValue(built), QVariant::fromValue(QJStyledText(QStringLiteral("abcd"), bold)));
}

TEST(QJStyledText, rangesCountUtf16UnitsAcrossSurrogatePairs)
{
    QJStyledText text(QStringLiteral("a\U0001F600b"));
    ASSERT_EQ(text.length(), 4);
    // The attribute has value 1 and covers units 1 and 2, the two halves of the emoji; "b" sits at
    // unit 3, and 4 is past the end.
    text.addAttribute(QJStyledText::underlineAttribute, 1, 1, 2);
    EXPECT_TRUE(text.attributesAt(0).isEmpty());
    EXPECT_EQ(text.attributesAt(2).value(QJStyledText::underlineAttribute), 1);
    EXPECT_TRUE(text.attributesAt(3).isEmpty());
    EXPECT_TRUE(text.attributesAt(4).isEmpty());
    // An attachment is stored as the single object replacement character U+FFFC.
    EXPECT_EQ(QJStyledText::withAttachment(QStringLiteral("pic")).string(), QString(QChar(0xFFFC)));
}

TEST(QJStyledText, replaceAllCountsAndNeverRescansInsertedText)
{
    struct Case
    {
        QString text, target, replacement;
        Qt::CaseSensitivity sensitivity;
        qsizetype start, length;
        qsizetype count;
        QString result;
    };
    const QString css = QStringLiteral("@import((abcd@import((");
    // Columns: text, target, replacement, case sensitivity, start and length of the searched range
    // (length -1 meaning to the end), match count, result. For example, "aaaa" searched from 1 for
    // 2 units with "aa" finds one match. An empty target or an empty range replaces nothing.
    const Case cases[] = {
        {"ab", "a", "aa", Qt::CaseSensitive, 0, -1, 1, "aab"},
        {"aXaXa", "a", "bb", Qt::CaseSensitive, 0, -1, 3, "bbXbbXbb"},
        {"aXaXa", "a", "bb", Qt::CaseSensitive, 1, 0, 0, "aXaXa"},
        {css, "@import((", "&#64;import((", Qt::CaseSensitive, 0, -1, 2, "&#64;import((abcd&#64;import(("},
        {"abc", "", "", Qt::CaseSensitive, 0, -1, 0, "abc"},
        {"Cat cAT", "cat", "dog", Qt::CaseInsensitive, 0, -1, 2, "dog dog"},
        {"Cat cAT", "cat", "dog", Qt::CaseSensitive, 0, -1, 0, "Cat cAT"},
        {"aaaa", "a", "b", Qt::CaseSensitive, 1, 2, 2, "abba"},
        {"aaaa", "aa", "b", Qt::CaseSensitive, 1, 2, 1, "aba"},
    };
    // The css case is 22 units long, so its second match ends exactly at the text's end.
    ASSERT_EQ(css.size(), 22);
    for (const Case &c : cases) {
        QJStyledText text(c.text);
        EXPECT_EQ(text.QJreplaceOccurrencesOfString(c.target, c.replacement, c.sensitivity, c.start, c.length), c.count)
            << c.text.toStdString() << " " << c.target.toStdString();
        EXPECT_EQ(text.string(), c.result);
    }
}

TEST(QJStyledText, replacedCharactersTakeTheAttributesOfTheFirstReplaced)
{
    QJStyledText text(QStringLiteral("say "));
    text.append(QStringLiteral("NAME"), bold);
    text.append(QStringLiteral("!"));
    EXPECT_EQ(text.QJreplaceOccurrencesOfString(QStringLiteral("NAME"), QStringLiteral("Ada Lovelace")), 1);
    EXPECT_EQ(text.string(), QStringLiteral("say Ada Lovelace!"));
    ASSERT_EQ(text.runs().size(), 3u);
    // "Ada Lovelace" is 12 units long, and all of them take bold from the replaced "N".
    EXPECT_EQ(text.runs()[1], (QJStyledText::Run{12, bold}));

    QJStyledText removed = text;
    // Deleting all twelve units leaves no bold run behind.
    removed.replaceCharacters(4, 12, QString());
    EXPECT_EQ(removed, QJStyledText(QStringLiteral("say !")));
    removed.replaceCharacters(4, 0, QStringLiteral("x"));
    EXPECT_EQ(removed, QJStyledText(QStringLiteral("say x!"))) << "an insertion takes the attributes before it";
}

TEST(QJStyledText, runsFromOutsideAreClippedAndTheRestReadsPlain)
{
    // The runs total 7 units against a 3-unit text: they are clipped to 3, and the bold runs merge
    // into one.
    const QJStyledText over = QJStyledText::fromRuns(QStringLiteral("abc"), {{2, bold}, {5, bold}});
    EXPECT_EQ(over, QJStyledText(QStringLiteral("abc"), bold));
    // Runs covering only 1 unit leave the remaining 2 units as a plain run.
    const QJStyledText short_ = QJStyledText::fromRuns(QStringLiteral("abc"), {{1, bold}});
    ASSERT_EQ(short_.runs().size(), 2u);
    EXPECT_EQ(short_.runs()[1], (QJStyledText::Run{2, {}}));
}
