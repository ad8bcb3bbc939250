#include "host/RMColor.h"

#include <cmath>

namespace {

int channelByte(float component)
{
    // The negated test also sends NaN to 0.
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return int(std::lround(double(component) * 255.0));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

namespace RMColor {

QString htmlColorString(const QColor &color)
{
    if (!color.isValid())
        return {};
    // redF() and its siblings convert from any colour model and keep the
    // float precision of extended-range colours.
    return QStringLiteral("#%1%2%3")
        .arg(channelByte(color.redF()), 2, 16, QLatin1Char('0'))
        .arg(channelByte(color.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channelByte(color.blueF()), 2, 16, QLatin1Char('0'));
}

QColor colorWithHTMLColorString(const QString &text)
{
    QStringView digits = QStringView(text).trimmed();
    const bool hash = digits.startsWith(u'#');
    if (hash)
        digits = digits.mid(1);
    if (digits.size() != 6 && !(hash && digits.size() == 3))
        return {};

    int values[6];
    for (qsizetype i = 0; i < digits.size(); ++i) {
        values[i] = hexValue(digits[i]);
        if (values[i] < 0)
            return {};
    }
    if (digits.size() == 3)
        return QColor(values[0] * 17, values[1] * 17, values[2] * 17);
    return QColor(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
}

} // namespace RMColor

