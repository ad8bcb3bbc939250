/*
 * Checks NSString::versionIsAbove against a table in which each case gives the expected answer and
 * whether the invalid-version line is logged. The cases show that equal versions count as above.
 * Components compare by numeric value, so leading zeros and 30-digit runs give the right answer. A
 * signed, empty or non-ASCII-digit component gives false and one log line. A null second version
 * is checked separately because it logs its own line.
 */
#include "kit/NSStringVersion.h"

#include "foundation/QJLog.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringVersion, VersionIsAbove)
{
    struct Case
    {
        QString a;
        QString b;
        bool above;
        bool logsInvalid = false;
    };
    // Thirty digits is far beyond the roughly 19 digits a 64-bit integer holds. For example, 30
    // nines against 29 nines followed by an 8 differ only in the last digit.
    const QString thirtyNines = QString(30, QLatin1Char('9'));
    const Case cases[] = {
        {"2.1", "2.0.9", true},
        {"2.0", "2.0", true},
        // Missing positions count as 0, on both sides.
        {"2.0", "2.0.1", false},
        {"2.0.1", "2.0", true},
        {"2", "2.0.0", true},
        {"2.0.1", "2.0.3", false},
        {"1.2.1", "1.2.3", false},
        {"10", "9", true},
        {"1.010", "1.9", true},
        {"007", "7", true},
        {"2.x", "2.1", false, true},
        {"2.1", "2.x", false, true},
        {"2.x", "2.y", true},
        {"2..1", "2.0.1", false, true},
        {"2.+1", "2.1", false, true},
        {"2.-1", "2.0", false, true},
        {"", "", true},
        {"1.٣", "1.3", false, true},
        // Long components compare by value, without overflow.
        {thirtyNines, thirtyNines.left(29) + "8", true},
        {thirtyNines.left(29) + "8", thirtyNines, false},
        {"1" + QString(29, QLatin1Char('0')), thirtyNines.left(29), true},
        {QString(), "1.0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        // A fresh capture for each case, so a line logged by one case cannot satisfy the next
        // case's expectation.
        QJLogCapture log;
        EXPECT_EQ(NSString::versionIsAbove(c.a, c.b), c.above);
        EXPECT_EQ(log.contains("Version number being compared to, or the comparing version is invalid."), c.logsInvalid);
    }
    // A null version on the compared-to side gives false and logs a different line, one that names
    // the version being compared.
    QJLogCapture log;
    EXPECT_FALSE(NSString::versionIsAbove("1.0", QString()));
    EXPECT_TRUE(log.contains("Tried comparing versions that didn't work.\nVersion compared: 1.0\n"));
}

} // namespace
