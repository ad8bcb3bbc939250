/*
 * Reads one numeric conditional at a given start by hand, in the pattern's order. It takes the
 * opening, an optional "!", the value and "]%", then the body and an optional else part. It fills
 * a QJTemplateMatch with the whole match and five groups, or only answers whether one is there.
 */
#include "QJNumericConditionalReader.h"

#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include <unicode/uchar.h>

namespace {

qsizetype skipSpace(QStringView text, qsizetype at)
{
    // At or past the end the position comes back unchanged, so callers may pass the text's size.
    while (at < text.size() && u_isUWhiteSpace(text.at(at).unicode()))
        ++at;
    return at;
}

// "[0-9]+", "False" or "True" at at: where it ends, or -1.
qsizetype valueEnd(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    // Digits are tried first. In "25]%" the value stops at the "]", and the words are tried only
    // when no digit starts it.
    if (end > at)
        return end;
    // The words are case-sensitive: "false" or "TRUE" answer -1, so such a tag is not read.
    for (const QStringView word : {QStringView(u"False"), QStringView(u"True")}) {
        if (text.sliced(at).startsWith(word))
            return at + word.size();
    }
    return -1;
}

} // namespace

bool QJNumericConditionalReader::readAt(const QString &text, qsizetype start, QJTemplateMatch *match)
{
    static constexpr QStringView opening = u"%[if";
    static constexpr QStringView elseTag = u"%[else]%";
    static constexpr QStringView endTag = u"%[endif]%";
    const QStringView view(text);
    if (!view.sliced(start).startsWith(opening))
        return false;
    const qsizetype bangStart = skipSpace(view, start + opening.size());
    // Only one "!" is taken. In "!!1" the second "!" sits where the value must start, and the read
    // fails.
    const qsizetype bangEnd = bangStart < view.size() && view.at(bangStart) == u'!' ? bangStart + 1 : bangStart;
    const qsizetype valueStart = skipSpace(view, bangEnd);
    const qsizetype valueStop = valueEnd(view, valueStart);
    if (valueStop < 0)
        return false;
    // Example: "%[if ! 25 ]%a%[endif]%" at 0 gives bang 5 to 6, value 7 to 9, close 10, body 12 to
    // 13 and end 22.
    const qsizetype close = skipSpace(view, valueStop);
    if (!view.sliced(close).startsWith(u"]%"))
        return false;
    const qsizetype bodyStart = close + 2;
    const qsizetype end = QJTemplateText::indexOf(view, endTag, bodyStart);
    if (end < 0)
        return false;
    qsizetype bodyEnd = end;
    qsizetype elseStart = -1;
    qsizetype elseEnd = -1;
    qsizetype matchEnd = end + endTag.size();
    // A later "%[else]%" before the end tag would have no "%[endif]%" after it either.
    const qsizetype elseAt = QJTemplateText::indexOf(view, elseTag, bodyStart);
    if (elseAt >= 0 && elseAt < end) {
        const qsizetype elseClose = QJTemplateText::indexOf(view, endTag, elseAt + elseTag.size());
        // Without a "%[endif]%" after the else tag, the else is ignored. The body then runs to the
        // first end tag, with that else text inside it.
        if (elseClose >= 0) {
            bodyEnd = elseAt;
            elseStart = elseAt;
            elseEnd = elseClose;
            matchEnd = elseClose + endTag.size();
        }
    }
    // Answering truth alone skips slicing the groups.
    if (!match)
        return true;
    const auto group = [&](qsizetype from, qsizetype to) {
        match->groupStarts.append(int(from));
        match->groups.append(from < 0 ? QStringLiteral("") : text.sliced(from, to - from));
    };
    match->start = int(start);
    match->end = int(matchEnd);
    match->groupStarts.clear();
    match->groups.clear();
    group(start, matchEnd);
    group(bangStart, bangEnd);
    group(valueStart, valueStop);
    group(bodyStart, bodyEnd);
    group(elseStart, elseEnd);
    // Group 5 starts after the else tag, or at -1 with "" when no else part was taken.
    group(elseStart < 0 ? -1 : elseStart + elseTag.size(), elseEnd);
    return true;
}
