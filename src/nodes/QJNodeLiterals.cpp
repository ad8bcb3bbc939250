#include "nodes/QJNodeLiterals.h"

QString QJNodeLiterals::format(const char *pattern, const QStringList &values)
{
    const QString text = QString::fromLatin1(pattern);
    QString out;
    out.reserve(text.size() + 16 * values.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar d = text.at(i + 1);
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            const bool number = d == QLatin1Char('0') && i + 2 < text.size() && text.at(i + 2) == QLatin1Char('d');
            if (d == QLatin1Char('@') || number) {
                out += next < values.size() ? values.at(next) : QString();
                ++next;
                i += number ? 2 : 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}
