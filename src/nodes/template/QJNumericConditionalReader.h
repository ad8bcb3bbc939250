#pragma once

#include <QString>

struct QJTemplateMatch;

// Reads the stored numeric conditional pattern less its look-ahead,
//   %\[if\s*([!]?)\s*([0-9]+|False|True)\s*\]%(.*?)(%\[else\]%(.*?))??%\[endif\]%
// (the dot taking line ends too), anchored at one place, in a few literal
// searches. ICU reads it by backtracking, trying both endings at every character
// of the body, and this pattern is met in most blocks' markup.
//
// The lazy body ends at the first "%[endif]%", or at the first "%[else]%" before
// it when a "%[endif]%" follows that "%[else]%"'s end; the else part then ends at
// that next "%[endif]%". White space is ICU's "\s", the White_Space property.
class QJNumericConditionalReader
{
public:
    // The match starting at start, with ICU's groups (1 "!" or "", 2 the value, 3
    // the body, 4 the "%[else]%" and its part, 5 that part; a group that took no
    // part is "" and starts at -1), or false.
    static bool readAt(const QString &text, qsizetype start, QJTemplateMatch *match);
};
