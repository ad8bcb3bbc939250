#pragma once

#include <QString>

#include <unicode/regex.h>

struct QJTemplateMatch;

// Finds the one conditional a conditional pattern can match in a text.
//
// Each stored pattern follows its opening tag with "(?!.*%\[if)": no "%[if" may
// start at or after the tag's end. So only the last "%[if" of the text can open a
// match, or the one before it when that tag's closing "%" begins the last one.
// Trying ICU at those two places, with the pattern minus its look-ahead and the
// look-ahead checked here, costs the tail of the text instead of the whole text
// for every candidate. A match also needs a "%[endif]%" after the last "%[if".
class QJConditionalSearch
{
public:
    // anchored is the pattern without its look-ahead; its first group starting at
    // the tag's end. Answers false when there is no match (gaveUp set when an
    // attempt passed the time or stack limit).
    static bool find(const icu::RegexPattern &anchored, int bodyGroup, const QString &text, QJTemplateMatch *match,
                     bool *gaveUp);
};
