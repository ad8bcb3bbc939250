#pragma once

#include <QString>

// The value labels' number format: a whole number, or two decimals, followed
// by a space and the units ("12 px", "12.50 px", "-3 %"). Halves round to the
// even neighbour, so 12.5 shows "12". A value that rounds to zero shows no
// sign. The units are plain text, never read as format characters.
class QJNumberFormatter
{
public:
    QJNumberFormatter(bool round, const QString &units) : m_decimals(round ? 0 : 2), m_units(units) {}

    QString stringForNumber(double value) const;

private:
    int m_decimals;
    QString m_units;
};
