#include "nodes/QJCSSString.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Each escape must keep the character's meaning inside url("...") while no
// character of the address can end the string, the declaration, the preview's
// single-quoted style attribute or an inline <style> element.
TEST(QJCSSString, EscapesWhatWouldEndTheString)
{
    const std::pair<QString, QString> cases[] = {
        {u"../files/plain picture.png"_s, u"../files/plain picture.png"_s},
        {u""_s, u""_s},
        {u"a\"b"_s, u"a\\\"b"_s},
        {u"a\\b"_s, u"a\\\\b"_s},
        // The backslash of an escape already in the text is itself escaped.
        {u"a\\\"b"_s, u"a\\\\\\\"b"_s},
        {u"a\nb"_s, u"a\\a b"_s},
        {u"a\r\nb"_s, u"a\\d \\a b"_s},
        {u"a\fb"_s, u"a\\c b"_s},
        // A hex digit after a line break is not read into its escape.
        {u"\n1"_s, u"\\a 1"_s},
        {u"it's.png"_s, u"it\\27 s.png"_s},
        {u"</style><script>"_s, u"\\3c /style>\\3c script>"_s},
        {u"caf\u00e9 \U0001F600.png"_s, u"caf\u00e9 \U0001F600.png"_s},
        {u"x.png\"); background: red; x: url(\""_s, u"x.png\\\"); background: red; x: url(\\\""_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(QJCSSString::stringEscapedForDoubleQuotedString(text), expected) << text.toStdString();
}
