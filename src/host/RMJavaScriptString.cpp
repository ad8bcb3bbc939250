/*
 * Escapes text in one pass over its UTF-16 units: seven characters become backslash escapes, and
 * every other unit is copied unchanged, surrogate halves included.
 */
#include "RMJavaScriptString.h"

namespace RMJavaScriptString {

QString stringEscapedForInclusionInSingleQuotedJavaScriptString(const QString &text)
{
    if (text.isNull())
        return QString();
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': escaped += u"\\\\"; break;
        case u'\'': escaped += u"\\'"; break;
        case u'\n': escaped += u"\\n"; break;
        case u'\r': escaped += u"\\r"; break;
        case u'\u2028': escaped += u"\\u2028"; break;
        case u'\u2029': escaped += u"\\u2029"; break;
        // For example, "a</script>b" becomes "a\x3C/script>b", which a script element does not end
        // on.
        case u'<': escaped += u"\\x3C"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

} // namespace RMJavaScriptString
