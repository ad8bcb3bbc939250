#include "editor/info/QJNumberFormatter.h"

#include <cfenv>
#include <cmath>

QString QJNumberFormatter::stringForNumber(double value) const
{
    if (!std::isfinite(value))
        return QString::number(value) + u' ' + m_units;
    const double scale = std::pow(10.0, m_decimals);
    // nearbyint rounds in the current mode, to nearest with ties to even
    // unless someone changed it; say so rather than rely on it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double steps = std::nearbyint(value * scale);
    std::fesetround(previous);
    const QString digits = QString::number(std::fabs(steps) / scale, 'f', m_decimals);
    const QString sign = steps < 0 ? QStringLiteral("-") : QString();
    return sign + digits + u' ' + m_units;
}
