#pragma once

#include <QString>

class QJConditionalSearch;

// Numeric and truth conditionals: "%[if 25]%a%[else]%b%[endif]%",
// "%[if !False]%...%[endif]%". "", "0" and "False" are false, any other value
// true ("00" included); "!" inverts.
class QJNumericConditionalPass
{
public:
    // Resolves the one conditional that can match (an innermost one, the last of
    // the text). Every occurrence of its whole text is replaced by the part chosen;
    // answers the number of occurrences replaced.
    static int replaceNumericConditionsIn(QString &text);
    // The same, for the conditional loop, which keeps one search over its rounds.
    static int replaceNumericConditionsIn(QString &text, QJConditionalSearch &search);
};
