/*
 * Runs each input through RMString's PHP, HTML text, HTML attribute, XML text and filename
 * escapers and through RMColor's HTML colour reader and writer. Each checker calls one escaper,
 * undoes its output by hand where it can, and compares the result with the input. A failed
 * condition goes through check, which ends the process so the fuzzer records the input. The colour
 * reader gets the bytes twice, once as UTF-16 and once as UTF-8.
 */
#include "host/RMColor.h"
#include "host/RMString.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Checks, for any text, that each escaper's output cannot break out of its
// context and still says what the input said. The input bytes are read as
// UTF-16 units, so lone surrogates are reached too.
namespace {

// Fails through std::abort, which the fuzzer reports as a crash whatever the build flags.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reverses the entity escapers; answers false on an "&" that starts no entity
// they write, or on a character that must never appear bare.
bool unescapeEntities(const QString &escaped, const QString &forbidden, QString &out)
{
    // Only these five forms count: any other entity, such as "&apos;" or "&#x27;", makes the
    // reversal fail.
    static const std::pair<QLatin1String, QChar> entities[] = {
        {QLatin1String("&amp;"), u'&'}, {QLatin1String("&lt;"), u'<'}, {QLatin1String("&gt;"), u'>'},
        {QLatin1String("&quot;"), u'"'}, {QLatin1String("&#39;"), u'\''},
    };
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (forbidden.contains(c))
            return false;
        if (c != u'&') {
            out += c;
            continue;
        }
        bool matched = false;
        for (const auto &[entity, character] : entities) {
            // Matches at position i. For example, "&lt;x" at i = 0 appends '<' and moves i to 3,
            // so the loop's increment lands on 'x'.
            if (QStringView(escaped).mid(i).startsWith(entity)) {
                out += character;
                i += entity.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    return true;
}

// Code points with lone surrogates kept as themselves (QString::toUcs4 would
// turn them into U+FFFD).
QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate joins only a following low one: D83D DE00 becomes 1F600, while a lone
        // D83D stays 0xD83D.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            points.append(QChar::surrogateToUcs4(c, text.at(++i)));
        else
            points.append(c.unicode());
    }
    return points;
}

bool isXMLChar(char32_t cp)
{
    // The Char production of XML 1.0. Lone surrogates and most C0 controls fall outside it.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

void checkPHP(const QString &text)
{
    const QString escaped = RMString::stringEscapedForInclusionInSingleQuotedPHPString(text);
    QString out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        // A bare quote would end the PHP string. Escaped quotes never reach this check, because
        // the backslash branch consumes them.
        check(c != u'\'');
        if (c == u'\\') {
            // A trailing backslash would escape the closing quote of the PHP literal.
            check(i + 1 < escaped.size());
            const QChar next = escaped.at(++i);
            check(next == u'\\' || next == u'\'');
            out += next;
        } else {
            out += c;
        }
    }
    check(out == text);
}

void checkMarkup(const QString &text)
{
    QString out;
    // Element text may hold no bare angle bracket; the attribute form below also forbids both
    // quote marks.
    check(unescapeEntities(RMString::stringEscapedForHTMLElementText(text), QStringLiteral("<>"), out));
    check(out == text);

    out.clear();
    check(unescapeEntities(RMString::stringEscapedForHTMLAttribute(text), QStringLiteral("<>\"'"), out));
    check(out == text);

    QString allowed;
    for (const char32_t cp : codePoints(text)) {
        if (isXMLChar(cp))
            allowed += QStringView(QChar::fromUcs4(cp));
    }
    const QString xml = RMString::stringEscapedForXMLElementText(text);
    for (const char32_t cp : codePoints(xml))
        check(isXMLChar(cp));
    out.clear();
    check(unescapeEntities(xml, QStringLiteral("<>"), out));
    check(out == allowed);
}

void checkFilename(const QString &text)
{
    const QString name = RMString::stringEscapedForFilename(text);
    // Empty output only for empty input.
    check(name.isEmpty() == text.isEmpty());
    check(!name.startsWith(u'.'));
    // 255 UTF-8 bytes is the usual per-name limit of file systems.
    check(name.toUtf8().size() <= 255);
    check(name.isValidUtf16());
    for (const QChar c : name)
        check(c != u'/' && c != u'\\' && c != u':' && c.category() != QChar::Other_Control);
    // Counted in UTF-16 units: escaping a name may drop or replace characters but never lengthen
    // it.
    check(name.size() <= text.size());
}

void checkColor(const QString &text)
{
    // Only texts the reader accepts are checked: writing the colour and reading it back must give
    // an equal QColor.
    const QColor color = RMColor::colorWithHTMLColorString(text);
    if (color.isValid())
        check(RMColor::colorWithHTMLColorString(RMColor::htmlColorString(color)) == color);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An odd final byte is dropped; the units are copied in the host's byte order.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    checkPHP(text);
    checkMarkup(text);
    checkFilename(text);
    checkColor(text);
    // Read as UTF-8, ASCII colour texts are reached without every second byte having to be zero.
    checkColor(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
