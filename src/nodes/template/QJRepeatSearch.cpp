#include "QJRepeatSearch.h"

#include "QJInstantiationPatterns.h"
#include "QJTemplateScan.h"

#include <unicode/uchar.h>

bool QJRepeatSearch::isRegexSpace(char16_t c)
{
    return u_isUWhiteSpace(c);
}

qsizetype QJRepeatSearch::tagWordEnd(QStringView text, qsizetype position, QStringView word)
{
    if (!text.mid(position).startsWith(u"%["))
        return -1;
    qsizetype pos = position + 2;
    while (pos < text.size() && isRegexSpace(text.at(pos).unicode()))
        ++pos;
    return text.mid(pos).startsWith(word) ? pos + word.size() : -1;
}

namespace {

// The start of the last "%[" at or before `before` for which `accept` holds, or -1.
template <class Accept>
qsizetype lastTag(QStringView text, qsizetype before, Accept accept)
{
    for (qsizetype pos = text.lastIndexOf(u"%[", before); pos >= 0;
         pos = pos > 0 ? text.lastIndexOf(u"%[", pos - 1) : -1) {
        if (accept(pos))
            return pos;
    }
    return -1;
}

bool isEndTag(QStringView text, qsizetype position)
{
    qsizetype pos = QJRepeatSearch::tagWordEnd(text, position, u"endrepeat");
    if (pos < 0)
        return false;
    while (pos < text.size() && QJRepeatSearch::isRegexSpace(text.at(pos).unicode()))
        ++pos;
    return text.mid(pos).startsWith(u"]%");
}

} // namespace

bool QJRepeatSearch::find(const QString &text, QJTemplateMatch *match, bool *gaveUp)
{
    const QStringView view(text);
    const qsizetype lastOpening =
        lastTag(view, view.size(), [view](qsizetype pos) { return tagWordEnd(view, pos, u"repeat") >= 0; });
    if (lastOpening < 0)
        return false;
    const qsizetype lastEnd = lastTag(view, view.size(), [view](qsizetype pos) { return isEndTag(view, pos); });
    if (lastEnd < 0)
        return false;

    // Openings up to the last "]" before the last opening (it may stand right
    // before the last opening's "%") cannot reach past the last opening.
    const qsizetype lastClose = lastOpening >= 2 ? view.lastIndexOf(u']', lastOpening - 2) : -1;
    QJTemplateScan scan(QJInstantiationPatterns::anchoredRepeat(), text);
    // The candidates before the last opening all close at the same "]": it is
    // looked for once.
    qsizetype closeFrom = -1;
    qsizetype close = -1;
    for (qsizetype pos = view.indexOf(u"%[", lastClose + 1); pos >= 0 && pos <= lastOpening;
         pos = view.indexOf(u"%[", pos + 1)) {
        const qsizetype wordEnd = tagWordEnd(view, pos, u"repeat");
        if (wordEnd < 0 || wordEnd >= view.size() || !isRegexSpace(view.at(wordEnd).unicode()))
            continue;
        if (closeFrom < 0 || wordEnd + 1 < closeFrom || (close >= 0 && wordEnd + 1 > close)) {
            closeFrom = wordEnd + 1;
            close = view.indexOf(u']', closeFrom);
        }
        if (close < 0 || close + 1 >= view.size() || view.at(close + 1) != u'%')
            continue;
        const qsizetype headerEnd = close + 2;
        if (headerEnd <= lastOpening || lastEnd < headerEnd)
            continue;
        const QJTemplateScan::Attempt attempt = scan.attemptAt(int(pos), int(view.size()), match);
        if (attempt == QJTemplateScan::Attempt::Matched)
            return true;
        if (attempt == QJTemplateScan::Attempt::GaveUp)
            break;
    }
    if (gaveUp && scan.gaveUp())
        *gaveUp = true;
    return false;
}
