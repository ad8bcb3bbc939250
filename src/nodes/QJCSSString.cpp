/*
 * Builds the escaped copy one UTF-16 unit at a time, copying every unit not listed unchanged.
 * Example: a"b<c becomes a\"b\3c c.
 */
#include "nodes/QJCSSString.h"

QString QJCSSString::stringEscapedForDoubleQuotedString(const QString &text)
{
    QString escaped;
    // Reserved at the input size, since escapes only ever lengthen the text.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\n':
            escaped += QLatin1String("\\a ");
            break;
        case '\r':
            escaped += QLatin1String("\\d ");
            break;
        case '\f':
            escaped += QLatin1String("\\c ");
            break;
        case '\'':
            escaped += QLatin1String("\\27 ");
            break;
        case '<':
            escaped += QLatin1String("\\3c ");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
