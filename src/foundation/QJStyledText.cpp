/*
 * Keeps styled text as a shared string plus a list of runs that covers it. Each range edit calls
 * isolate first, which clamps the range and uses splitAt to put run boundaries at both ends. It
 * then edits the covered runs, and for replacement the string too, and ends with normalize.
 * QSharedDataPointer detaches on non-const access, so copies share their data until one is edited.
 */
#include "QJStyledText.h"

#include <QSharedData>

#include <algorithm>

class QJStyledText::Data : public QSharedData
{
public:
    QString text;
    // Cover the text exactly; no run is empty and no two neighbours are equal.
    std::vector<Run> runs;
};

// Even an empty text has its Data, so d is never null where the accessors and operator==
// dereference it.
QJStyledText::QJStyledText() : d(new Data) {}
QJStyledText::QJStyledText(const QJStyledText &other) = default;
QJStyledText &QJStyledText::operator=(const QJStyledText &other) = default;
QJStyledText::~QJStyledText() = default;

QJStyledText::QJStyledText(const QString &text, const QVariantMap &attributes) : d(new Data)
{
    d->text = text;
    if (!text.isEmpty())
        d->runs.push_back({text.size(), attributes});
}

QJStyledText QJStyledText::withAttachment(const QVariant &attachment)
{
    return QJStyledText(QString(QChar(attachmentCharacter)), {{attachmentAttribute, attachment}});
}

const QString &QJStyledText::string() const { return d->text; }
qsizetype QJStyledText::length() const { return d->text.size(); }
const std::vector<QJStyledText::Run> &QJStyledText::runs() const { return d->runs; }

QVariantMap QJStyledText::attributesAt(qsizetype index) const
{
    if (index < 0)
        return {};
    // Walks the runs, subtracting each length until the index falls inside one. With runs of 3 and
    // 5, index 4 becomes 1 in the second run.
    for (const Run &run : d->runs) {
        if (index < run.length)
            return run.attributes;
        index -= run.length;
    }
    return {};
}

void QJStyledText::normalize()
{
    std::vector<Run> merged;
    for (Run &run : d->runs) {
        // Runs with no positive length are dropped, and a run whose attributes equal the last kept
        // one is folded into it.
        if (run.length <= 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    d->runs = std::move(merged);
}

std::size_t QJStyledText::splitAt(qsizetype index)
{
    qsizetype start = 0;
    for (std::size_t i = 0; i < d->runs.size(); ++i) {
        Run &run = d->runs[i];
        // An index already on a boundary needs no split. An index at or past the end answers
        // runs.size().
        if (index == start)
            return i;
        if (index < start + run.length) {
            // Take a run starting at 2 with length 5 and index 4: the run keeps 2 units, and a
            // tail of 3 is inserted after it.
            Run tail{start + run.length - index, run.attributes};
            run.length = index - start;
            d->runs.insert(d->runs.begin() + qsizetype(i) + 1, std::move(tail));
            return i + 1;
        }
        start += run.length;
    }
    return d->runs.size();
}


std::pair<std::size_t, std::size_t> QJStyledText::isolate(qsizetype &start, qsizetype &end, qsizetype length)
{
    start = std::clamp<qsizetype>(start, 0, this->length());
    // A negative length gives an empty range. With a 10-unit text, start 8 and length 5 clip to
    // end 10.
    end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, this->length());
    // Start is split first because the split at end inserts only at or after first, so first stays
    // valid.
    const std::size_t first = splitAt(start);
    return {first, splitAt(end)};
}

void QJStyledText::setAttributes(const QVariantMap &attributes, qsizetype start, qsizetype length)
{
    qsizetype end = 0;
    const auto [first, last] = isolate(start, end, length);
    for (std::size_t i = first; i < last; ++i)
        d->runs[i].attributes = attributes;
    normalize();
}

void QJStyledText::addAttribute(const QString &name, const QVariant &value, qsizetype start, qsizetype length)
{
    qsizetype end = 0;
    const auto [first, last] = isolate(start, end, length);
    for (std::size_t i = first; i < last; ++i) {
        if (value.isValid())
            d->runs[i].attributes.insert(name, value);
        else
            d->runs[i].attributes.remove(name);
    }
    normalize();
}

void QJStyledText::removeAttribute(const QString &name, qsizetype start, qsizetype length)
{
    addAttribute(name, QVariant(), start, length);
}

void QJStyledText::replaceCharacters(qsizetype start, qsizetype length, const QString &replacement)
{
    qsizetype end = 0;
    const auto [first, last] = isolate(start, end, length);
    // With an empty range at 0, the index is -1, which yields no attributes.
    const QVariantMap attributes = attributesAt(end > start ? start : start - 1);
    d->runs.erase(d->runs.begin() + qsizetype(first), d->runs.begin() + qsizetype(last));
    if (!replacement.isEmpty())
        d->runs.insert(d->runs.begin() + qsizetype(first), Run{replacement.size(), attributes});
    d->text.replace(start, end - start, replacement);
    normalize();
}

void QJStyledText::append(const QString &text, const QVariantMap &attributes)
{
    if (text.isEmpty())
        return;
    d->text += text;
    d->runs.push_back({text.size(), attributes});
    normalize();
}

void QJStyledText::append(const QJStyledText &other)
{
    if (other.isEmpty())
        return;
    d->text += other.string();
    d->runs.insert(d->runs.end(), other.runs().begin(), other.runs().end());
    normalize();
}

qsizetype QJStyledText::QJreplaceOccurrencesOfString(const QString &target, const QString &replacement,
                                                     Qt::CaseSensitivity sensitivity, qsizetype start, qsizetype length)
{
    if (target.isEmpty())
        return 0;
    qsizetype from = std::clamp<qsizetype>(start, 0, this->length());
    qsizetype remaining = length < 0 ? this->length() - from : std::min(length, this->length() - from);
    qsizetype count = 0;
    while (remaining > 0) {
        const qsizetype found = QStringView(d->text).mid(from, remaining).indexOf(target, 0, sensitivity);
        if (found < 0)
            break;
        const qsizetype at = from + found;
        // A case-insensitive match may differ in length from the target only by
        // folding; Qt matches unit for unit, so the match has the target's length.
        replaceCharacters(at, target.size(), replacement);
        ++count;
        // Take "aXbXc" with target "X" and replacement "YY". After the match at 1, remaining
        // becomes 3 and from becomes 3, so the search resumes at "bXc", past the inserted units.
        remaining = from + remaining - at - target.size();
        from = at + replacement.size();
    }
    return count;
}

QJStyledText QJStyledText::fromRuns(const QString &text, const std::vector<Run> &runs)
{
    QJStyledText styled;
    styled.d->text = text;
    qsizetype covered = 0;
    for (const Run &run : runs) {
        // Reading stops once the text is covered or a run's length is not positive. Whatever is
        // left becomes one run with no attributes.
        const qsizetype length = std::min(run.length, text.size() - covered);
        if (length <= 0)
            break;
        styled.d->runs.push_back({length, run.attributes});
        covered += length;
    }
    if (covered < text.size())
        styled.d->runs.push_back({text.size() - covered, {}});
    styled.normalize();
    return styled;
}

bool operator==(const QJStyledText &a, const QJStyledText &b)
{
    // When both share one Data they are equal at once. Otherwise comparing text and runs is enough
    // because both sides are normalized.
    return a.d == b.d || (a.d->text == b.d->text && a.d->runs == b.d->runs);
}
