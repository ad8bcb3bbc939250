#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <unicode/regex.h>

#include <functional>
#include <memory>

// One match of a template pattern: its range in the scanned text and the text of
// each group (index 0 is the whole match; a group that took no part is "").
struct QJTemplateMatch
{
    int start = 0;
    int end = 0;
    QList<int> groupStarts;
    QList<QString> groups;
};

// Runs one template pattern over one text, asking ICU only where the caller says a
// match can start. The text is read in place (ICU sees the QString's own UTF-16
// buffer), so it must not change while the scan lives: collect, then edit.
//
// The pattern must live as long as the thread (every template pattern is
// compiled once and kept): the scan's matcher is kept for the next scan of it.
//
// Every attempt runs under the thread's match time limit (QJTemplateLimits) and
// ICU's finite backtracking stack; an attempt past either counts as no match at
// that candidate, and gaveUp() tells the pass to log it once.
class QJTemplateScan
{
public:
    enum class Attempt { Matched, NoMatch, GaveUp };

    // Answers the end of the region in which a match starting at the candidate must
    // lie, or -1 when none can start there (the pass's own linear check).
    using SpanCheck = std::function<int(QStringView text, int candidate)>;

    QJTemplateScan(const icu::RegexPattern &pattern, const QString &text);
    ~QJTemplateScan();
    QJTemplateScan(const QJTemplateScan &) = delete;
    QJTemplateScan &operator=(const QJTemplateScan &) = delete;

    // One attempt, anchored at start, within [start, limit).
    Attempt attemptAt(int start, int limit, QJTemplateMatch *match);

    // Every match, as ICU's find-all would give them: candidates are the places
    // where literal starts; after a match the search goes on at its end, after a
    // candidate that fails at the next place.
    QList<QJTemplateMatch> findAll(QStringView literal, const SpanCheck &span);

    bool gaveUp() const { return m_gaveUp; }

private:
    const icu::RegexPattern &m_pattern;
    const QString &m_text;
    icu::UnicodeString m_input;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
    bool m_gaveUp = false;
};
