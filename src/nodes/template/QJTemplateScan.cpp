#include "QJTemplateScan.h"

#include "QJTemplateLimits.h"
#include "QJTemplateText.h"

#include <unordered_map>
#include <vector>

namespace {
// ICU's own default, set explicitly: the backtracking stack must stay bounded.
constexpr int32_t kStackLimitBytes = 8 * 1024 * 1024;

// Idle matchers per pattern on this thread. Every block of a page runs several
// scans, and a fresh ICU matcher allocates itself and grows its backtracking
// stack anew each time; a kept one has its stack grown already. A scan nested
// in another of the same pattern takes a second matcher.
using MatcherPool = std::unordered_map<const icu::RegexPattern *, std::vector<std::unique_ptr<icu::RegexMatcher>>>;

MatcherPool &idleMatchers()
{
    thread_local MatcherPool pool;
    return pool;
}
} // namespace

QJTemplateScan::QJTemplateScan(const icu::RegexPattern &pattern, const QString &text)
    : m_pattern(pattern)
    , m_text(text)
    , m_input(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()))
{
}

QJTemplateScan::~QJTemplateScan()
{
    if (!m_matcher)
        return;
    // Pointed away from this scan's text, which dies with the scan.
    static const icu::UnicodeString nothing;
    m_matcher->reset(nothing);
    idleMatchers()[&m_pattern].push_back(std::move(m_matcher));
}

QJTemplateScan::Attempt QJTemplateScan::attemptAt(int start, int limit, QJTemplateMatch *match)
{
    UErrorCode status = U_ZERO_ERROR;
    if (!m_matcher) {
        auto &idle = idleMatchers()[&m_pattern];
        if (!idle.empty()) {
            m_matcher = std::move(idle.back());
            idle.pop_back();
            m_matcher->reset(m_input);
        } else {
            m_matcher.reset(m_pattern.matcher(m_input, status));
        }
        if (U_FAILURE(status) || !m_matcher) {
            m_matcher.reset();
            m_gaveUp = true;
            return Attempt::GaveUp;
        }
        m_matcher->setTimeLimit(QJTemplateLimits::matchTimeLimit(), status);
        m_matcher->setStackLimit(kStackLimitBytes, status);
    }
    m_matcher->region(start, limit, status);
    const bool found = m_matcher->lookingAt(status);
    if (U_FAILURE(status)) {
        // A time-out or a full stack: no match here. A fresh matcher for the next
        // candidate, since a failed one may keep its error.
        m_matcher.reset();
        m_gaveUp = true;
        return Attempt::GaveUp;
    }
    if (!found)
        return Attempt::NoMatch;
    if (match) {
        const int32_t groupCount = m_matcher->groupCount();
        match->start = int(m_matcher->start(status));
        match->end = int(m_matcher->end(status));
        match->groupStarts.clear();
        match->groups.clear();
        match->groupStarts.reserve(groupCount + 1);
        match->groups.reserve(groupCount + 1);
        for (int32_t i = 0; i <= groupCount; ++i) {
            const int32_t groupStart = m_matcher->start(i, status);
            const int32_t groupEnd = m_matcher->end(i, status);
            match->groupStarts.append(int(groupStart));
            match->groups.append(groupStart < 0 ? QStringLiteral("") : m_text.mid(groupStart, groupEnd - groupStart));
        }
    }
    return Attempt::Matched;
}

QList<QJTemplateMatch> QJTemplateScan::findAll(QStringView literal, const SpanCheck &span)
{
    QList<QJTemplateMatch> matches;
    const QStringView text(m_text);
    qsizetype position = 0;
    while ((position = QJTemplateText::indexOf(text, literal, position)) >= 0) {
        const int candidate = int(position);
        const int limit = span ? span(text, candidate) : int(text.size());
        QJTemplateMatch match;
        if (limit >= 0 && attemptAt(candidate, limit, &match) == Attempt::Matched) {
            position = std::max(match.end, candidate + 1);
            matches.append(std::move(match));
        } else {
            position = candidate + 1;
        }
    }
    return matches;
}
