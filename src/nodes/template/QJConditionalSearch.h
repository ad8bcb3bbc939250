#pragma once

#include <QString>
#include <QStringView>

#include "QJTemplateScan.h"

#include <functional>

// Finds the one conditional a conditional pattern can match in a text, and keeps
// what it learnt about the text for the next pattern of the same loop.
//
// Each stored pattern follows its opening tag with "(?!.*%\[if)": no "%[if" may
// start at or after the tag's end. So only the last "%[if" of the text can open a
// match, or the one before it when that tag's closing "%" begins the last one.
// Trying the pattern minus its look-ahead at those two places, with the
// look-ahead checked here, costs the tail of the text instead of the whole text
// for every candidate. A match also needs a "%[endif]%" after the last "%[if".
//
// The places stay known until the text changes. After a conditional is replaced
// by its kept part, no "%[if" can start after that part (the text after it had
// none, and the part itself came from after the tag), so the next search starts
// there instead of at the end of the text.
class QJConditionalSearch
{
public:
    // Whether a tag (from its "%" to its closing "%") is worth an ICU attempt; a
    // cheap superset of what the pattern accepts.
    using TagGuard = std::function<bool(QStringView tag)>;

    // One attempt of a conditional's pattern, less its look-ahead, anchored at start.
    using Attempt = std::function<QJTemplateScan::Attempt(qsizetype start, QJTemplateMatch *match)>;

    // attempt reads a stored pattern without its look-ahead; bodyGroup is the group
    // that starts at the end of the opening tag. Answers false when there is no
    // match (gaveUp set when an attempt passed the time or stack limit).
    bool find(const Attempt &attempt, int bodyGroup, const TagGuard &guard, const QString &text,
              QJTemplateMatch *match, bool *gaveUp);

    // The conditional that find answered, or all its copies, were replaced; the
    // last replaced one now spans [start, start + length).
    void conditionalReplaced(const QString &text, qsizetype start, qsizetype length, bool copiesElsewhere);
    // Some other change: everything is found again.
    void textChanged();

    // Whether a replacement since the last call may have joined text into a new
    // "%(" (which the loop's expression passes would have to see).
    bool takeExpressionStartJoined();

private:
    void locate(QStringView text);

    bool m_known = false;
    qsizetype m_searchFrom = -1; // -1: the end of the text
    qsizetype m_last = -1;
    qsizetype m_before = -1;
    bool m_endifFollows = false;
    bool m_expressionStartJoined = false;
};
