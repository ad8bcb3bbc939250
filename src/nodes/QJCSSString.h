#pragma once

#include <QString>

// Text written inside a double-quoted CSS string, such as the address of
// url("...") in a block's background declaration.
class QJCSSString
{
public:
    // The text with every character that could end the string, the declaration
    // or its surroundings early replaced by a CSS escape that means the same
    // character: a backslash and a double quote by a backslash before them; a
    // line feed, carriage return or form feed (which a CSS string cannot hold),
    // an apostrophe (the preview places the declarations in a single-quoted style
    // attribute) and "<" (a page may inline its style sheet in a <style> element)
    // by their hexadecimal escape and a space, so that a following hex digit is
    // not read into the escape.
    static QString stringEscapedForDoubleQuotedString(const QString &text);
};
