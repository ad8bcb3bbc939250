#include "nodes/QJChildTokens.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Child i renders as "[i]"; the calls are recorded to check each child renders once.
struct Rendering
{
    QStringList calls;
    QJChildTokens::Markup markup()
    {
        return [this](qsizetype i) {
            calls << QString::number(i);
            return QStringLiteral("[%1]").arg(i);
        };
    }
};

TEST(QJChildTokens, ChildrenTakeTheirTokensPlaces)
{
    struct Case
    {
        QString text;
        qsizetype children;
        QString expected;
    };
    const Case cases[] = {
        {"%cairn%", 3, "[0][1][2]"},
        {"<div>%cairn%</div>", 2, "<div>[0][1]</div>"},
        {"%CAIRN% %cairn%", 2, "[0][1] [0][1]"}, // any letter case once the exact spelling is there
        {"%CAIRN%", 2, "%CAIRN%"},
        {"a%cairn%b%cairn%c", 2, "a[0][1]b[0][1]c"},
        {"%1% then %0%", 2, "[1] then [0]"},
        {"%0%%0%", 1, "[0]%0%"},            // only the first occurrence is claimed
        {"%cairn% and %1%", 2, "[0][1] and [1]"},
        {"no tokens", 2, "no tokens"},
        {"%2%", 2, "%2%"},                  // no such child
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        Rendering rendering;
        const auto placed = QJChildTokens::place(c.text, c.children, rendering.markup());
        ASSERT_TRUE(placed) << c.text.toStdString();
        EXPECT_EQ(*placed, c.expected) << c.text.toStdString();
        QStringList unique = rendering.calls;
        unique.removeDuplicates();
        EXPECT_EQ(unique, rendering.calls) << c.text.toStdString();
    }
}

TEST(QJChildTokens, ACairnWithoutChildrenAnswersNone)
{
    Rendering rendering;
    EXPECT_FALSE(QJChildTokens::place("<p>%cairn%</p>", 0, rendering.markup()));
    // Without the cairn token only the numbered ones count.
    const auto text = QJChildTokens::place("%cairn%%0%", 1, rendering.markup(), false);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "%cairn%[0]");
}

} // namespace
