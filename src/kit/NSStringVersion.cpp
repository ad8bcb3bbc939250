/*
 * Compares dotted version texts component by component, treating each component as a decimal
 * number of any length so that no integer conversion can overflow. digitsOf rejects non-digits and
 * strips leading zeros. compareDigits then orders the stripped texts by length first and by text
 * second.
 */
#include "kit/NSStringVersion.h"

#include "foundation/QJLog.h"

#include <QStringList>

#include <optional>

namespace {

// The component as digits without leading zeros ("" for zero); none when it is
// not a number.
std::optional<QString> digitsOf(const QString &component)
{
    if (component.isEmpty())
        return std::nullopt;
    for (const QChar c : component) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    qsizetype start = 0;
    while (start < component.size() && component.at(start) == QLatin1Char('0'))
        ++start;
    // For example, "007" gives "7", and "000" gives "", which then compares equal to a missing
    // component.
    return component.mid(start);
}

// Compares two digit texts without leading zeros by value: -1, 0 or 1.
int compareDigits(const QString &a, const QString &b)
{
    // Without leading zeros, a longer digit text is the larger number, as "10" is against "9". At
    // equal lengths, text order matches numeric order for ASCII digits.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

bool NSString::versionIsAbove(const QString &version, const QString &other)
{
    if (version.isNull())
        return false;
    if (other.isNull()) {
        QJLog::line(QStringLiteral("Tried comparing versions that didn't work.\nVersion compared: %1\nVersion comparing to: %2\n")
                        .arg(version, QStringLiteral("(null)")));
        return false;
    }
    const QStringList mine = version.split(QLatin1Char('.'));
    const QStringList theirs = other.split(QLatin1Char('.'));
    const qsizetype count = std::max(mine.size(), theirs.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A missing component counts as "" (zero), so "1.0" and "1" are equal and versionIsAbove
        // answers true in both directions.
        const auto a = i < mine.size() ? digitsOf(mine.at(i)) : std::optional<QString>(QString());
        const auto b = i < theirs.size() ? digitsOf(theirs.at(i)) : std::optional<QString>(QString());
        if (!a && !b)
            continue;
        if (!a || !b) {
            QJLog::line(QStringLiteral("Version number being compared to, or the comparing version is invalid.\n"
                                       "Version compared: %1\nVersion comparing to: %2\n")
                            .arg(version, other));
            return false;
        }
        const int order = compareDigits(*a, *b);
        if (order != 0)
            return order > 0;
    }
    // Every position was equal or invalid on both sides, and equal versions count as above.
    return true;
}
