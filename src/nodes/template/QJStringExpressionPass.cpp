#include "QJStringExpressionPass.h"

#include "QJTemplateText.h"

#include "foundation/NSMutableString.h"

#include <optional>

namespace {

struct Comparison
{
    QString whole;
    bool equal = false; // whether the two texts are the same
    bool equalsOperator = false; // "==" rather than "!="
};

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    return at;
}

// A quoted text from its opening quote at at: the end of its closing quote, or -1.
qsizetype quotedEnd(QStringView text, qsizetype at)
{
    if (at >= text.size() || text.at(at) != u'"')
        return -1;
    const qsizetype close = text.indexOf(u'"', at + 1);
    return close < 0 ? -1 : close + 1;
}

// The stored pattern '%\( *"([^"]*)" *([\!=][=]) *"([^"]*)" *\)%' read at one "%(".
// Every part of it is followed by a character the part cannot take, so one reading
// forward decides it, as ICU's would.
std::optional<Comparison> comparisonAt(const QString &text, qsizetype at)
{
    const QStringView view(text);
    const qsizetype left = skipBlanks(view, at + 2);
    const qsizetype leftEnd = quotedEnd(view, left);
    if (leftEnd < 0)
        return std::nullopt;
    const qsizetype op = skipBlanks(view, leftEnd);
    if (op + 1 >= view.size() || (view.at(op) != u'!' && view.at(op) != u'=') || view.at(op + 1) != u'=')
        return std::nullopt;
    const qsizetype right = skipBlanks(view, op + 2);
    const qsizetype rightEnd = quotedEnd(view, right);
    if (rightEnd < 0)
        return std::nullopt;
    const qsizetype close = skipBlanks(view, rightEnd);
    if (!view.sliced(close).startsWith(u")%"))
        return std::nullopt;
    Comparison comparison;
    comparison.whole = text.sliced(at, close + 2 - at);
    comparison.equal = view.sliced(left + 1, leftEnd - left - 2) == view.sliced(right + 1, rightEnd - right - 2);
    comparison.equalsOperator = view.at(op) == u'=';
    return comparison;
}

} // namespace

int QJStringExpressionPass::replaceStringExpressionsIn(QString &text)
{
    // Found as a find-all of the pattern would: after a comparison the search goes
    // on at its end, after any other "%(" at the next place.
    QList<Comparison> comparisons;
    for (qsizetype at = QJTemplateText::indexOf(text, u"%("); at >= 0;) {
        std::optional<Comparison> found = comparisonAt(text, at);
        const qsizetype next = found ? at + found->whole.size() : at + 1;
        if (found)
            comparisons.append(std::move(*found));
        at = QJTemplateText::indexOf(text, u"%(", next);
    }
    for (const Comparison &comparison : std::as_const(comparisons)) {
        const bool result = comparison.equalsOperator ? comparison.equal : !comparison.equal;
        NSMutableString::replaceOccurrencesOfString(text, comparison.whole,
                                                    result ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return int(comparisons.size());
}
