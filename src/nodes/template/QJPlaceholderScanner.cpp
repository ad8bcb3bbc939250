#include "QJPlaceholderScanner.h"

#include "QJInstantiationPatterns.h"
#include "QJTemplateScan.h"

#include "foundation/QJLog.h"

#include <QHash>

namespace {

// The next position at or after a start whose character is one of two stops, or
// -1. It keeps its last answer: a query from inside the span that answer covered
// has the same answer, so overlapping candidates never scan one stretch twice.
class StopFinder
{
public:
    StopFinder(QStringView text, char16_t first, char16_t second)
        : m_text(text), m_first(first), m_second(second)
    {
    }

    qsizetype next(qsizetype from)
    {
        if (m_from >= 0 && from >= m_from && (m_answer < 0 || from <= m_answer))
            return m_answer;
        m_from = from;
        m_answer = -1;
        for (qsizetype i = from; i < m_text.size(); ++i) {
            const char16_t c = m_text.at(i).unicode();
            if (c == m_first || c == m_second) {
                m_answer = i;
                break;
            }
        }
        return m_answer;
    }

private:
    QStringView m_text;
    char16_t m_first;
    char16_t m_second;
    qsizetype m_from = -1;
    qsizetype m_answer = -1;
};

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The readings of one text, shared by all candidates of one search.
struct Reader
{
    explicit Reader(QStringView text)
        : text(text), nameEnd(text, u'=', u'"'), quote(text, u'"', u'"')
    {
    }

    // "-name=" then digits or a quoted text, from the "-" at pos: the end, or -1.
    qsizetype namedArgumentEnd(qsizetype pos)
    {
        const qsizetype equals = nameEnd.next(pos + 1);
        if (equals < 0 || text.at(equals) != u'=')
            return -1;
        qsizetype value = equals + 1;
        if (value < text.size() && isDigit(text.at(value))) {
            while (value < text.size() && isDigit(text.at(value)))
                ++value;
            return value;
        }
        if (value < text.size() && text.at(value) == u'"') {
            const qsizetype close = quote.next(value + 1);
            return close < 0 ? -1 : close + 1;
        }
        return -1;
    }

    // The end of the placeholder whose "%kind" starts at candidate, or -1.
    qsizetype placeholderEnd(qsizetype candidate, qsizetype kindLength)
    {
        qsizetype pos = candidate + 1 + kindLength;
        while (pos < text.size()) {
            const char16_t c = text.at(pos).unicode();
            if (c == u'%')
                return pos + 1;
            if (c == u'=') {
                if (pos + 1 >= text.size() || text.at(pos + 1) != u'"')
                    return -1;
                const qsizetype close = quote.next(pos + 2);
                if (close < 0)
                    return -1;
                pos = close + 1;
                continue;
            }
            if (c != u' ' && c != u'-')
                return -1;
            while (pos < text.size() && text.at(pos) == u' ')
                ++pos;
            if (pos >= text.size() || text.at(pos) != u'-')
                return -1;
            pos = namedArgumentEnd(pos);
            if (pos < 0)
                return -1;
        }
        return -1;
    }

    QStringView text;
    StopFinder nameEnd;
    StopFinder quote;
};

// "%" and the kind, made once per kind: every block's template is searched for
// each kind until no placeholder is left.
const QString &literalOf(const QString &kind)
{
    static const QHash<QString, QString> literals = [] {
        QHash<QString, QString> made;
        for (const QString &each : QJInstantiationPatterns::placeholderKinds())
            made.insert(each, QLatin1Char('%') + each);
        return made;
    }();
    static const QString none;
    const auto found = literals.constFind(kind);
    return found == literals.constEnd() ? none : *found;
}

std::optional<QJPlaceholder> firstOfKind(const QString &kind, const icu::RegexPattern &pattern, const QString &text)
{
    const QString &literal = literalOf(kind);
    qsizetype position = literal.isEmpty() ? -1 : text.indexOf(literal);
    if (position < 0)
        return std::nullopt;
    Reader reader(text);
    QJTemplateScan scan(pattern, text);
    for (; position >= 0; position = text.indexOf(literal, position + 1)) {
        const qsizetype end = reader.placeholderEnd(position, kind.size());
        if (end < 0)
            continue;
        QJTemplateMatch match;
        if (scan.attemptAt(int(position), int(end), &match) != QJTemplateScan::Attempt::Matched)
            continue;
        QJPlaceholder found;
        found.kind = kind;
        found.start = match.start;
        found.end = match.end;
        found.text = match.groups.at(0);
        found.defaultText = match.groups.at(3);
        found.name = match.groups.at(5);
        found.digits = match.groups.at(7);
        found.quotedValue = match.groups.at(9);
        return found;
    }
    if (scan.gaveUp())
        QJLog::log("replaceNextTemplateFrom",
                   QStringLiteral("a placeholder took too long to read and was left in place"));
    return std::nullopt;
}

} // namespace

std::optional<QJPlaceholder> QJPlaceholderScanner::firstOf(const QStringList &kinds, const QString &text)
{
    for (const QString &kind : kinds) {
        const icu::RegexPattern *pattern = QJInstantiationPatterns::placeholder(kind);
        if (!pattern)
            continue;
        if (auto found = firstOfKind(kind, *pattern, text))
            return found;
    }
    return std::nullopt;
}

std::optional<QVariantMap> QJPlaceholderScanner::namedArguments(const QString &placeholderText)
{
    Reader reader(placeholderText);
    QJTemplateScan scan(QJInstantiationPatterns::namedArgument(), placeholderText);
    const QList<QJTemplateMatch> matches =
        scan.findAll(u"-", [&reader](QStringView, int candidate) { return int(reader.namedArgumentEnd(candidate)); });
    if (scan.gaveUp())
        QJLog::log("argArrayForTemplateString", QStringLiteral("an argument took too long to read and was skipped"));
    if (matches.isEmpty())
        return std::nullopt;
    QVariantMap arguments;
    for (const QJTemplateMatch &match : matches) {
        // Group 3 holds the digits, group 5 the quoted text; one of them is the value.
        const QString &digits = match.groups.at(3);
        arguments.insert(match.groups.at(1), digits.isEmpty() ? match.groups.at(5) : digits);
    }
    return arguments;
}
