#pragma once

#include <QString>
#include <QStringView>

// Integer expressions: "%( 5 <= 3 )%", "%(!5 <= 3)%", "%( TRUE && 0 )%". Each is
// replaced by its decimal result; the operands admit no "%(", so expressions nest
// from the inside out over successive calls.
class QJIntegerExpressionPass
{
public:
    // Answers the number of expressions evaluated.
    static int replaceBinaryIntegerExpressionsIn(QString &text);

    // The value of one expression from its groups: a run of "!" (any length
    // negates once), the operands as written, and the operator run.
    static int evaluate(const QString &bangs, const QString &left, const QString &op, const QString &right);

    // The region end of an expression starting at candidate ("%(" there), or -1
    // when the text up to the first ")" cannot be one or no "%" follows it.
    static int expressionSpan(QStringView text, int candidate);
};
