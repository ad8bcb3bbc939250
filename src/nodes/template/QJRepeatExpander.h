#pragma once

#include <QString>
#include <QVariant>

class QJRepeatContext;

// Expands the repeat blocks of a block template
// ("%[repeat <count>]%<body>%[endrepeat]%"), one innermost block per round, from
// the end of the text towards its start.
//
// Bounds, so that no template exhausts memory or time: a block gives at most
// maxCopies copies (a larger count is clamped and logged); a block whose
// expansion would take the text past the engine's size cap is left as it
// stands and the rounds stop; at most maxRounds rounds; and a round that leaves
// the text unchanged ends them, since every later round would do the same.
class QJRepeatExpander
{
public:
    static constexpr int maxCopies = 10000;
    static constexpr int maxRounds = 1000;

    // Nothing for a null text.
    static void replaceRepeats(QString &text, QJRepeatContext &context);

    // The number of copies for a count text (its leading integer, the property
    // of that id, its definition's default, else 1), writing the property's
    // value for the default and for the fallback 1.
    static int copiesFor(const QString &countText, QJRepeatContext &context);
    // What a count property's value counts: a number rounded (halves away from
    // zero), a flag 1 or 0, a text its leading number rounded, anything else 0.
    static int countOf(const QVariant &value);
    // n copies of the body, "%id=repeatIndex%" (any case) numbered from 0.
    static QString copies(const QString &body, int count);
    // Non-overlapping occurrences of part in the text, without regard to case.
    static int occurancesOf(const QString &part, const QString &in);
};
