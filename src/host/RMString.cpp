#include "host/RMString.h"

namespace {

// The longest file name the common Linux file systems accept, in bytes.
constexpr qsizetype maxFilenameBytes = 255;

// Calls visit(codePoint, units) for each character of text, units being the
// one or two UTF-16 units it came from; a lone surrogate is visited alone with
// its own value as the code point.
template<typename Visit>
void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), QStringView(text).mid(i, 2));
            ++i;
        } else {
            visit(char32_t(c.unicode()), QStringView(text).mid(i, 1));
        }
    }
}

// The one pass every escaper makes: append(result, codePoint, units) writes
// each character's escaped form. Null stays null and empty stays empty.
template<typename Append>
QString escapeEach(const QString &text, Append append)
{
    if (text.isNull())
        return {};
    QString result(QLatin1String(""));
    result.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp, QStringView units) { append(result, cp, units); });
    return result;
}

// The HTML element-text form of one character; null when it needs no escaping.
const char *htmlTextEntity(char32_t cp)
{
    switch (cp) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
    default: return nullptr;
    }
}

// Appends the HTML element-text form of one character; answers false when it
// needs no escaping.
bool appendHTMLTextEntity(QString &result, char32_t cp)
{
    const char *entity = htmlTextEntity(cp);
    if (entity)
        result += QLatin1String(entity);
    return entity;
}

bool isXMLChar(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool isLoneSurrogate(char32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}

qsizetype utf8Length(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

} // namespace

namespace RMString {

QString stringEscapedForInclusionInSingleQuotedPHPString(const QString &text)
{
    return escapeEach(text, [](QString &result, char32_t cp, QStringView units) {
        if (cp == U'\\' || cp == U'\'')
            result += u'\\';
        result += units;
    });
}

QString stringEscapedForHTMLElementText(const QString &text)
{
    // Every value a page shows goes through here: the text between the
    // characters to escape is copied in runs (none of them is a surrogate), and
    // a text without any is answered as it is, shared.
    QString result;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *entity = htmlTextEntity(text.at(i).unicode());
        if (!entity)
            continue;
        if (result.isNull())
            result.reserve(text.size() + 16);
        result += QStringView(text).sliced(from, i - from);
        result += QLatin1String(entity);
        from = i + 1;
    }
    if (result.isNull())
        return text;
    result += QStringView(text).sliced(from);
    return result;
}

QString stringEscapedForHTMLAttribute(const QString &text)
{
    return escapeEach(text, [](QString &result, char32_t cp, QStringView units) {
        if (appendHTMLTextEntity(result, cp))
            return;
        if (cp == U'"')
            result += QLatin1String("&quot;");
        else if (cp == U'\'')
            result += QLatin1String("&#39;");
        else
            result += units;
    });
}

QString stringEscapedForXMLElementText(const QString &text)
{
    return escapeEach(text, [](QString &result, char32_t cp, QStringView units) {
        if (isXMLChar(cp) && !appendHTMLTextEntity(result, cp))
            result += units;
    });
}

QString stringEscapedForFilename(const QString &text)
{
    qsizetype bytes = 0;
    bool full = false;
    return escapeEach(text, [&](QString &result, char32_t cp, QStringView units) {
        if (full)
            return;
        const bool replace = cp == U'/' || cp == U'\\' || cp == U':' || isLoneSurrogate(cp)
            || (result.isEmpty() && cp == U'.')
            || QChar::category(cp) == QChar::Other_Control;
        const qsizetype length = replace ? 1 : utf8Length(cp);
        if (bytes + length > maxFilenameBytes) {
            full = true;
            return;
        }
        bytes += length;
        if (replace)
            result += u'_';
        else
            result += units;
    });
}

QString stringByRemovingSuffix(const QString &text, const QString &suffix)
{
    if (suffix.isEmpty() || !text.endsWith(suffix))
        return text;
    return text.chopped(suffix.size());
}

} // namespace RMString
