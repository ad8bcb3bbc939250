/*
 * Checks that QJDevLog appends each string plus a newline to its buffer and passes it unchanged to
 * the sink. A null string is dropped entirely. Past maxLength, the buffer keeps only its last
 * keptLength characters.
 */
#include "kit/QJDevLog.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(QJDevLog, BuffersLinesInOrderAndKeepsTheLastPartOfALongLog)
{
    QJDevLog::clear();
    QStringList sunk;
    QJDevLog::setLineSink([&](const QString &line) { sunk << line; });
    QJDevLog::log(QString());
    EXPECT_TRUE(QJDevLog::buffer().isNull());
    QJDevLog::log(QStringLiteral("one"));
    QJDevLog::log(QStringLiteral("\n"));
    QJDevLog::log(QStringLiteral(""));
    EXPECT_EQ(QJDevLog::buffer(), QStringLiteral("one\n\n\n\n"));
    EXPECT_EQ(sunk, (QStringList{"one", "\n", ""}));
    QJDevLog::setLineSink({});

    // 100,000 characters stay whole; one more cuts the buffer to its last 80,000.
    QJDevLog::clear();
    // maxLength - 1 characters plus the added newline fill the buffer exactly; the "b" line then
    // overflows it.
    QJDevLog::log(QString(QJDevLog::maxLength - 1, QLatin1Char('a')));
    EXPECT_EQ(QJDevLog::buffer().size(), QJDevLog::maxLength);
    QJDevLog::log(QStringLiteral("b"));
    EXPECT_EQ(QJDevLog::buffer().size(), QJDevLog::keptLength);
    EXPECT_TRUE(QJDevLog::buffer().endsWith(QStringLiteral("a\nb\n")));
    QJDevLog::clear();
}

} // namespace
