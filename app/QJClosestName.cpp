/*
 * Picks, among candidate names, the one fewest edits away from a typed name, after both lose their
 * leading dashes and letter case. closest() compares each candidate through bare() and distance(),
 * and suggestion() wraps its answer in a hint for an error message.
 */
#include "QJClosestName.h"

#include <algorithm>
#include <vector>

namespace {

// Leading dashes are how an option is typed, not part of its name.
QString bare(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('-'))
        ++start;
    return name.mid(start).toCaseFolded();
}

} // namespace

QString QJClosestName::closest(const QString &name, const QStringList &candidates)
{
    const QString typed = bare(name);
    QString best;
    qsizetype bestDistance = 0;
    for (const QString &candidate : candidates) {
        const QString meant = bare(candidate);
        // The limit is a third of the longer bare name, rounded to nearest: "out" against "ouput"
        // has longer size 5, so (5 + 1) / 3 = 2 edits are allowed and deleting p and u fits; a
        // one-letter name allows none.
        const qsizetype limit = (std::max(typed.size(), meant.size()) + 1) / 3;
        const qsizetype found = distance(typed, meant);
        // A strict less-than keeps the earliest candidate on a tie; best.isNull() marks that none
        // has matched yet, since bestDistance starts at 0.
        if (found <= limit && (best.isNull() || found < bestDistance)) {
            best = candidate;
            bestDistance = found;
        }
    }
    return best;
}

QString QJClosestName::suggestion(const QString &name, const QStringList &candidates)
{
    const QString meant = closest(name, candidates);
    return meant.isNull() ? QString() : QStringLiteral(" (did you mean \"%1\"?)").arg(meant);
}

// The edit distance, counting an insertion, a deletion, a substitution or two
// neighbours swapped ("nwe" for "new") as one edit each.
qsizetype QJClosestName::distance(const QString &from, const QString &to)
{
    const size_t columns = size_t(to.size()) + 1;
    std::vector<qsizetype> table((size_t(from.size()) + 1) * columns);
    const auto at = [&](qsizetype i, qsizetype j) -> qsizetype & { return table[size_t(i) * columns + size_t(j)]; };
    for (qsizetype i = 0; i <= from.size(); ++i)
        at(i, 0) = i;
    for (qsizetype j = 0; j <= to.size(); ++j)
        at(0, j) = j;
    for (qsizetype i = 1; i <= from.size(); ++i) {
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const qsizetype cost = from.at(i - 1) == to.at(j - 1) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap of neighbours: when this cell ends from in "we" and to in "ew", it may also
            // come from two cells back diagonally plus one edit, so "nwe" to "new" costs 1, not 2.
            if (i > 1 && j > 1 && from.at(i - 1) == to.at(j - 2) && from.at(i - 2) == to.at(j - 1))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(from.size(), to.size());
}
