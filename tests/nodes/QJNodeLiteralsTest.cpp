/*
 * Tests QJNodeLiterals::format, which fills the %@ and %0d placeholders of a pattern with values
 * in order.
 */
#include "nodes/QJNodeLiterals.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(QJNodeLiterals, FormatFillsValuesInOrderAndKeepsTheRest)
{
    // "%%@" becomes a literal "%@" that takes no value, so "x" fills the second placeholder;
    // missing values leave empty text, and a lone % or a bare %0 or %d stays as written.
    const struct {
        const char *pattern;
        QStringList values;
        QString expected;
    } cases[] = {
        {"%@<div id='%@'>%@", {u"a"_s, u"b"_s, u"c"_s}, u"a<div id='b'>c"_s},
        {"\twidth: %0d%%;\n", {u"50"_s}, u"\twidth: 50%;\n"_s},
        {"%%@ and %@", {u"x"_s}, u"%@ and x"_s},
        {"%@ %@ %@", {u"only"_s}, u"only  "_s},
        {"no values", {}, u"no values"_s},
        {"ends in %", {}, u"ends in %"_s},
        {"%0 and %d stay", {}, u"%0 and %d stay"_s},
        {"", {u"unused"_s}, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(QJNodeLiterals::format(c.pattern, c.values), c.expected);
    }
}
