#include "nodes/QJSharedTexts.h"

#include <gtest/gtest.h>

namespace {

QString made(const char *text)
{
    // Built at run time, so that equal texts start with copies of their own.
    return QString::fromLatin1(text) + QString::number(1);
}

TEST(QJSharedTexts, EqualTextsShareOneCopyAndOthersComeBackAsGiven)
{
    const QString first = QJSharedTexts::shared(made("<div>%0%</div>"));
    const QString again = made("<div>%0%</div>");
    ASSERT_FALSE(again.isSharedWith(first));
    EXPECT_TRUE(QJSharedTexts::shared(again).isSharedWith(first));

    const QString other = made("<p>%0%</p>");
    EXPECT_TRUE(QJSharedTexts::shared(other).isSharedWith(other));
    EXPECT_EQ(QJSharedTexts::shared(made("<div>%0%</div>")), first);

    // An empty text keeps whether it is none.
    EXPECT_TRUE(QJSharedTexts::shared(QString()).isNull());
    EXPECT_FALSE(QJSharedTexts::shared(QStringLiteral("")).isNull());
}

} // namespace
