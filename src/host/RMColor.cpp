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

// Two lower-case hex digits, as "%02x" writes them.
void writeHexByte(QChar *out, int byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    out[0] = QLatin1Char(digits[byte >> 4]);
    out[1] = QLatin1Char(digits[byte & 15]);
}

} // namespace

namespace RMColor {

QString htmlColorString(const QColor &color)
{
    if (!color.isValid())
        return {};
    // redF() and its siblings convert from any colour model and keep the
    // float precision of extended-range colours. Written digit by digit: every
    // coloured block of a published page asks for its colours.
    QString text(7, Qt::Uninitialized);
    QChar *out = text.data();
    out[0] = QLatin1Char('#');
    writeHexByte(out + 1, channelByte(color.redF()));
    writeHexByte(out + 3, channelByte(color.greenF()));
    writeHexByte(out + 5, channelByte(color.blueF()));
    return text;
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

