/*
 * Checks the two counted replace-all helpers against one table, one matching exactly and one
 * ignoring case. The rows cover overlapping matches, replacements that contain the target, and
 * empty or absent targets, checking both the count and the result.
 */
#include "foundation/NSMutableString.h"

#include <gtest/gtest.h>

namespace {

// Each row holds the text, the target and the replacement, then the result and count of the exact
// replace and of the case-insensitive one.
struct ReplaceCase
{
    const char *text;
    const char *target;
    const char *replacement;
    const char *exactResult;
    int exactCount;
    const char *foldedResult;
    int foldedCount;
};

// Case folding reaches accented letters too: É matches é, so the folded replace finds 2 in Été
// while the exact one finds 1. An empty target replaces nothing and counts 0, and "$" in the
// replacement is taken literally.
const ReplaceCase kCases[] = {
    {"a-b-c", "-", "+", "a+b+c", 2, "a+b+c", 2},
    // Inserted text holding the target is never searched again.
    {"aa", "a", "aa", "aaaa", 2, "aaaa", 2},
    {"xyz", "y", "yy", "xyyz", 1, "xyyz", 1},
    // Matches do not overlap and the scan resumes after each one.
    {"aaa", "aa", "b", "ba", 1, "ba", 1},
    {"Tag tag TAG", "tag", "x", "Tag x TAG", 1, "x x x", 3},
    {"\u00c9t\u00e9", "\u00e9", "e", "\u00c9te", 1, "ete", 2},
    {"abc", "", "x", "abc", 0, "abc", 0},
    {"abc", "d", "x", "abc", 0, "abc", 0},
    {"abc", "abc", "", "", 1, "", 1},
    {"", "a", "b", "", 0, "", 0},
    {"$x$x", "$x", "$", "$$", 2, "$$", 2},
};

TEST(NSMutableString, CountedReplaceAllsExactAndCaseInsensitive)
{
    for (const ReplaceCase &c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.target);
        QString exact = QString::fromUtf8(c.text);
        EXPECT_EQ(NSMutableString::replaceOccurrencesOfString(exact, QString::fromUtf8(c.target),
                                                              QString::fromUtf8(c.replacement)),
                  c.exactCount);
        EXPECT_EQ(exact, QString::fromUtf8(c.exactResult));

        QString folded = QString::fromUtf8(c.text);
        EXPECT_EQ(NSMutableString::replace(folded, QString::fromUtf8(c.target), QString::fromUtf8(c.replacement)),
                  c.foldedCount);
        EXPECT_EQ(folded, QString::fromUtf8(c.foldedResult));
    }
}

TEST(NSMutableString, NullTextStaysNullWhenNothingMatches)
{
    // A null QString with no match stays null and is not turned into an empty string.
    QString text;
    EXPECT_EQ(NSMutableString::replaceOccurrencesOfString(text, QStringLiteral("a"), QStringLiteral("b")), 0);
    EXPECT_TRUE(text.isNull());
}

} // namespace
