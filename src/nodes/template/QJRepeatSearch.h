#pragma once

#include <QString>
#include <QStringView>

struct QJTemplateMatch;

// Finds the one repeat block the stored repeat pattern matches in a text.
//
// The pattern's look-ahead "(?!.*%\[\s*repeat)" forbids an opening at or after
// the end of the header, so only headers that end after the last opening of the
// text can match. A header's count text runs to the first "]" after "repeat", so
// it may span later openings: every opening after the last "]" that lies before
// the last opening shares that first "]" and is a candidate too, and so is an
// earlier one whose "]" sits just before the last opening's "%". The leftmost
// candidate whose header closes with "]%" and that has an end tag after it is
// the match. Its header reads to that "]" (the count text takes any spaces
// before it), and its lazy body to the first end tag after the header: read
// here as ICU would read the pattern, without its backtracking.
class QJRepeatSearch
{
public:
    // Groups: 1 the count text, 2 the body. False when there is none.
    static bool find(const QString &text, QJTemplateMatch *match);

    // ICU's "\s": the Unicode White_Space property.
    static bool isRegexSpace(char16_t c);
    // The end of "%[" \s* word at position, or -1 when the text there is not that.
    static qsizetype tagWordEnd(QStringView text, qsizetype position, QStringView word);
};
