#include "QJRepeatSearch.h"

#include "QJTemplateScan.h"
#include "QJTemplateText.h"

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
    for (qsizetype pos = QJTemplateText::lastIndexOf(text, u"%[", before); pos >= 0;
         pos = pos > 0 ? QJTemplateText::lastIndexOf(text, u"%[", pos - 1) : -1) {
        if (accept(pos))
            return pos;
    }
    return -1;
}

// The end of the end tag "%[" \s* "endrepeat" \s* "]%" at position, or -1.
qsizetype endTagEnd(QStringView text, qsizetype position)
{
    qsizetype pos = QJRepeatSearch::tagWordEnd(text, position, u"endrepeat");
    if (pos < 0)
        return -1;
    while (pos < text.size() && QJRepeatSearch::isRegexSpace(text.at(pos).unicode()))
        ++pos;
    return text.mid(pos).startsWith(u"]%") ? pos + 2 : -1;
}

} // namespace

bool QJRepeatSearch::find(const QString &text, QJTemplateMatch *match)
{
    const QStringView view(text);
    const qsizetype lastOpening =
        lastTag(view, view.size(), [view](qsizetype pos) { return tagWordEnd(view, pos, u"repeat") >= 0; });
    if (lastOpening < 0)
        return false;
    const qsizetype lastEnd = lastTag(view, view.size(), [view](qsizetype pos) { return endTagEnd(view, pos) >= 0; });
    if (lastEnd < 0)
        return false;

    // Openings up to the last "]" before the last opening (it may stand right
    // before the last opening's "%") cannot reach past the last opening.
    const qsizetype lastClose = lastOpening >= 2 ? view.lastIndexOf(u']', lastOpening - 2) : -1;
    // The candidates before the last opening all close at the same "]": it is
    // looked for once.
    qsizetype closeFrom = -1;
    qsizetype close = -1;
    for (qsizetype pos = QJTemplateText::indexOf(view, u"%[", lastClose + 1); pos >= 0 && pos <= lastOpening;
         pos = QJTemplateText::indexOf(view, u"%[", pos + 1)) {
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
        // The lazy body ends at the first end tag after the header; there is one,
        // the last.
        qsizetype bodyEnd = QJTemplateText::indexOf(view, u"%[", headerEnd);
        qsizetype end = endTagEnd(view, bodyEnd);
        while (end < 0) {
            bodyEnd = QJTemplateText::indexOf(view, u"%[", bodyEnd + 1);
            end = endTagEnd(view, bodyEnd);
        }
        match->start = int(pos);
        match->end = int(end);
        match->groupStarts = {int(pos), int(wordEnd + 1), int(headerEnd)};
        match->groups = {text.sliced(pos, end - pos), text.sliced(wordEnd + 1, close - wordEnd - 1),
                         text.sliced(headerEnd, bodyEnd - headerEnd)};
        return true;
    }
    return false;
}
