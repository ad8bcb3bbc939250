#include "QJPlaceholderScanner.h"

#include "QJInstantiationPatterns.h"
#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include "foundation/QJLog.h"


#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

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
        if (equals < 0)
            return failAt(text.size());
        if (text.at(equals) != u'=')
            return failAt(equals);
        qsizetype value = equals + 1;
        if (value < text.size() && isDigit(text.at(value))) {
            while (value < text.size() && isDigit(text.at(value)))
                ++value;
            reach(value);
            return value;
        }
        if (value < text.size() && text.at(value) == u'"') {
            const qsizetype close = quote.next(value + 1);
            return close < 0 ? failAt(text.size()) : close + 1;
        }
        return failAt(value);
    }

    // The end of the placeholder whose "%kind" starts at candidate, or -1.
    // Afterwards `reached` is the last position the reading looked at.
    qsizetype placeholderEnd(qsizetype candidate, qsizetype kindLength)
    {
        reached = candidate + kindLength;
        qsizetype pos = candidate + 1 + kindLength;
        while (pos < text.size()) {
            const char16_t c = text.at(pos).unicode();
            if (c == u'%')
                return reach(pos) + 1;
            if (c == u'=') {
                if (pos + 1 >= text.size() || text.at(pos + 1) != u'"')
                    return failAt(pos + 1);
                const qsizetype close = quote.next(pos + 2);
                if (close < 0)
                    return failAt(text.size());
                pos = close + 1;
                continue;
            }
            if (c != u' ' && c != u'-')
                return failAt(pos);
            while (pos < text.size() && text.at(pos) == u' ')
                ++pos;
            if (pos >= text.size() || text.at(pos) != u'-')
                return failAt(pos);
            pos = namedArgumentEnd(pos);
            if (pos < 0)
                return -1;
        }
        return failAt(text.size());
    }

    qsizetype reach(qsizetype pos)
    {
        reached = std::max(reached, pos);
        return pos;
    }
    qsizetype failAt(qsizetype pos)
    {
        reach(pos);
        return -1;
    }

    qsizetype reached = 0;

    QStringView text;
    StopFinder nameEnd;
    StopFinder quote;
};

// "%" and the kind, made once per kind: every block's template is searched for
// each kind until no placeholder is left. Found by position in the short list
// of kinds: comparing a few short names costs less than hashing one.
const QString &literalOf(const QString &kind)
{
    static const QStringList literals = [] {
        QStringList made;
        for (const QString &each : QJInstantiationPatterns::placeholderKinds())
            made << QLatin1Char('%') + each;
        return made;
    }();
    static const QString none;
    const qsizetype index = QJInstantiationPatterns::placeholderKinds().indexOf(kind);
    return index < 0 ? none : literals.at(index);
}

QJPlaceholder placeholderFrom(const QString &kind, const QJTemplateMatch &match)
{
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

// A placeholder that is its kind alone ("%slice%", as most are) took no group of
// the pattern: it is made without an ICU attempt.
std::optional<QJPlaceholder> barePlaceholder(const QString &kind, const QString &text, qsizetype start, qsizetype end)
{
    if (end != start + kind.size() + 2)
        return std::nullopt;
    QJPlaceholder found;
    found.kind = kind;
    found.start = int(start);
    found.end = int(end);
    found.text = text.sliced(start, end - start);
    found.defaultText = found.name = found.digits = found.quotedValue = QStringLiteral("");
    return found;
}

QString markerFor(int index)
{
    return QLatin1Char('%') + QString::number(index) + QLatin1Char('%');
}

std::optional<QJPlaceholder> firstOfKind(const QString &kind, const QString &text)
{
    const QString &literal = literalOf(kind);
    qsizetype position = literal.isEmpty() ? -1 : QJTemplateText::indexOf(text, literal);
    if (position < 0)
        return std::nullopt;
    Reader reader(text);
    // Made at the first placeholder with arguments: a kind's pattern is compiled
    // the first time one needs it.
    std::optional<QJTemplateScan> scan;
    for (; position >= 0; position = QJTemplateText::indexOf(text, literal, position + 1)) {
        const qsizetype end = reader.placeholderEnd(position, kind.size());
        if (end < 0)
            continue;
        if (auto bare = barePlaceholder(kind, text, position, end))
            return bare;
        if (!scan)
            scan.emplace(*QJInstantiationPatterns::placeholder(kind), text);
        QJTemplateMatch match;
        if (scan->attemptAt(int(position), int(end), &match) != QJTemplateScan::Attempt::Matched)
            continue;
        return placeholderFrom(kind, match);
    }
    if (scan && scan->gaveUp())
        QJLog::log("replaceNextTemplateFrom",
                   QStringLiteral("a placeholder took too long to read and was left in place"));
    return std::nullopt;
}

// One place where "%kind" starts, read in the text as given: the span
// [start, reached] is all its reading looked at.
struct Candidate
{
    qsizetype start = 0;
    qsizetype reached = 0;
    int rank = 0; // of its kind in the listed kinds
    std::optional<QJPlaceholder> found;
};

// Every candidate of the listed kinds in one left-to-right pass; none when an
// attempt took too long (the step-by-step reading then logs it as it always has).
std::optional<std::vector<Candidate>> candidatesOf(const QStringList &kinds, const QString &text)
{
    // A kind's scan is made at its first placeholder with arguments: most
    // blocks' markup holds no placeholder at all, most placeholders are the kind
    // alone, and this runs for every block. A kind's pattern is compiled, once,
    // only then.
    struct Kind
    {
        std::unique_ptr<QJTemplateScan> scan;
    };
    std::vector<Kind> listed;
    std::vector<Candidate> candidates;
    const QStringView view(text);
    Reader reader(view);
    for (qsizetype at = text.indexOf(QLatin1Char('%')); at >= 0; at = text.indexOf(QLatin1Char('%'), at + 1)) {
        const QStringView after = view.sliced(at + 1);
        for (int rank = 0; rank < kinds.size(); ++rank) {
            const QString &name = kinds.at(rank);
            // The first character settles most: the markup's "%" mostly start values.
            if (!name.isEmpty() && (after.isEmpty() || after.front() != name.front()))
                continue;
            if (!after.startsWith(name))
                continue;
            if (listed.empty())
                listed.resize(size_t(kinds.size()));
            // A name that is no placeholder kind has no pattern, and no candidates.
            if (literalOf(name).isEmpty())
                continue;
            Kind &kind = listed[size_t(rank)];
            Candidate candidate;
            candidate.start = at;
            candidate.rank = rank;
            const qsizetype end = reader.placeholderEnd(at, name.size());
            candidate.reached = reader.reached;
            if (end >= 0)
                candidate.found = barePlaceholder(name, text, at, end);
            if (end >= 0 && !candidate.found) {
                if (!kind.scan)
                    kind.scan = std::make_unique<QJTemplateScan>(*QJInstantiationPatterns::placeholder(name), text);
                QJTemplateMatch match;
                const QJTemplateScan::Attempt attempt = kind.scan->attemptAt(int(at), int(end), &match);
                if (attempt == QJTemplateScan::Attempt::GaveUp)
                    return std::nullopt;
                if (attempt == QJTemplateScan::Attempt::Matched)
                    candidate.found = placeholderFrom(name, match);
            }
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

// Whether replacing the matched candidates one by one can change no other
// candidate's reading: each matched span is apart from every other, and a
// candidate that did not match reads into no matched span but the one it
// starts inside (and not at that one's closing "%"), which takes it away when
// replaced. Then the order of kinds decides nothing but the numbering.
bool readingsApart(const std::vector<Candidate> &candidates)
{
    std::vector<const Candidate *> matched;
    for (const Candidate &each : candidates) {
        if (!each.found)
            continue;
        if (each.found->end - 1 != each.reached || (!matched.empty() && matched.back()->reached >= each.start))
            return false;
        matched.push_back(&each);
    }
    for (const Candidate &each : candidates) {
        if (each.found)
            continue;
        // The first matched span that does not end before this candidate starts.
        auto span = std::lower_bound(matched.cbegin(), matched.cend(), each.start,
                                     [](const Candidate *m, qsizetype start) { return m->reached < start; });
        if (span != matched.cend() && (*span)->start <= each.start) {
            if (each.start == (*span)->reached)
                return false;
            ++span;
        }
        if (span != matched.cend() && each.reached >= (*span)->start)
            return false;
    }
    return true;
}

} // namespace

QList<QJPlaceholder> QJPlaceholderScanner::replaceAll(const QStringList &kinds, QString &text, int firstIndex)
{
    QList<QJPlaceholder> bound;
    const std::optional<std::vector<Candidate>> candidates = candidatesOf(kinds, text);
    if (candidates && readingsApart(*candidates)) {
        std::vector<const Candidate *> matched;
        for (const Candidate &each : *candidates) {
            if (each.found)
                matched.push_back(&each);
        }
        // Left as it is, the text stays shared with the block type's own copy.
        if (matched.empty())
            return bound;
        // Bound by kind, then left to right; numbered in that order.
        std::vector<std::size_t> order(matched.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&matched](std::size_t a, std::size_t b) { return matched[a]->rank < matched[b]->rank; });
        std::vector<int> numbers(matched.size());
        for (const std::size_t i : order) {
            numbers[i] = firstIndex + int(bound.size());
            bound.append(*matched[i]->found);
        }
        QString replaced;
        replaced.reserve(text.size());
        qsizetype from = 0;
        for (std::size_t i = 0; i < matched.size(); ++i) {
            replaced += QStringView(text).sliced(from, matched[i]->found->start - from);
            replaced += markerFor(numbers[i]);
            from = matched[i]->found->end;
        }
        replaced += QStringView(text).sliced(from);
        text = replaced;
        return bound;
    }
    // Placeholders that touch or hold others: replace one at a time and look again.
    while (std::optional<QJPlaceholder> found = firstOf(kinds, text)) {
        text.replace(found->start, found->end - found->start, markerFor(firstIndex + int(bound.size())));
        bound.append(std::move(*found));
    }
    return bound;
}

std::optional<QJPlaceholder> QJPlaceholderScanner::firstOf(const QStringList &kinds, const QString &text)
{
    for (const QString &kind : kinds) {
        if (auto found = firstOfKind(kind, text))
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
