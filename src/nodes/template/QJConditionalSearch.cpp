/*
 * Caches where a conditional can open. locate finds the last "%[if", the tag chained just before
 * it, and whether a "%[endif]%" follows. find tries the pattern at those places and checks the
 * look-ahead itself. conditionalReplaced and textChanged drop the cache; conditionalReplaced also
 * narrows the next locate.
 */
#include "QJConditionalSearch.h"

#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include <limits>

namespace {

bool startsExpression(QStringView text, qsizetype position)
{
    return position >= 0 && position + 1 < text.size() && text.at(position) == u'%' && text.at(position + 1) == u'(';
}

} // namespace

void QJConditionalSearch::locate(QStringView text)
{
    const qsizetype from = m_searchFrom < 0 ? text.size() : m_searchFrom;
    m_last = QJTemplateText::lastIndexOf(text, u"%[if", from);
    m_before = -1;
    m_endifFollows = m_last >= 0 && QJTemplateText::indexOf(text, u"%[endif]%", m_last + 1) >= 0;
    if (m_endifFollows && m_last > 0) {
        // The tag before the last counts only when no "%" lies between the two: a
        // tag's only "%" are its first and its closing one.
        const qsizetype before = QJTemplateText::lastIndexOf(text, u"%[if", m_last - 1);
        // In "%[if a%[if b%", the first tag's next "%" is at index 6, where the last tag starts,
        // so both are candidates.
        if (before >= 0 && text.indexOf(u'%', before + 1) == m_last)
            m_before = before;
    }
    m_known = true;
}

bool QJConditionalSearch::find(const Attempt &attempt, int bodyGroup, const TagGuard &guard, const QString &text,
                               QJTemplateMatch *match, bool *gaveUp)
{
    const QStringView view(text);
    if (!m_known)
        locate(view);
    if (!m_endifFollows)
        return false;

    const qsizetype candidates[2] = {m_before, m_last};
    for (const qsizetype candidate : candidates) {
        if (candidate < 0)
            continue;
        const qsizetype close = view.indexOf(u'%', candidate + 1);
        if (close < 0 || (guard && !guard(view.mid(candidate, close - candidate + 1))))
            continue;
        const QJTemplateScan::Attempt result = attempt(candidate, match);
        if (result == QJTemplateScan::Attempt::GaveUp && gaveUp)
            *gaveUp = true;
        if (result != QJTemplateScan::Attempt::Matched)
            continue;
        // The look-ahead: no "%[if" at or after the end of the opening tag.
        if (match->groupStarts.at(bodyGroup) > m_last)
            return true;
    }
    return false;
}

void QJConditionalSearch::conditionalReplaced(const QString &text, qsizetype start, qsizetype length,
                                              bool copiesElsewhere)
{
    m_known = false;
    // A "%[if" can now start only before the end of the kept part.
    m_searchFrom = start + length - 1;
    if (m_searchFrom < 0)
        m_searchFrom = 0;
    // A "%" just before the kept part, or as its last character, may now meet "(" to form "%(".
    // Copies made elsewhere are not tracked, so they count as joined.
    if (copiesElsewhere || startsExpression(text, start - 1) || startsExpression(text, start + length - 1))
        m_expressionStartJoined = true;
}

void QJConditionalSearch::textChanged()
{
    m_known = false;
    m_searchFrom = -1;
    m_expressionStartJoined = true;
}

bool QJConditionalSearch::takeExpressionStartJoined()
{
    const bool joined = m_expressionStartJoined;
    m_expressionStartJoined = false;
    return joined;
}
