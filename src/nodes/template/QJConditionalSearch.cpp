#include "QJConditionalSearch.h"

#include "QJTemplateScan.h"

bool QJConditionalSearch::find(const icu::RegexPattern &anchored, int bodyGroup, const QString &text,
                               QJTemplateMatch *match, bool *gaveUp)
{
    const QStringView view(text);
    const qsizetype last = view.lastIndexOf(u"%[if");
    if (last < 0 || view.indexOf(u"%[endif]%", last + 1) < 0)
        return false;

    // The tag before the last counts only when no "%" lies between the two: a
    // tag's only "%" are its first and its closing one.
    int candidates[2];
    int count = 0;
    if (last > 0) {
        const qsizetype before = view.lastIndexOf(u"%[if", last - 1);
        if (before >= 0 && view.indexOf(u'%', before + 1) == last)
            candidates[count++] = int(before);
    }
    candidates[count++] = int(last);

    QJTemplateScan scan(anchored, text);
    for (int i = 0; i < count; ++i) {
        if (scan.attemptAt(candidates[i], int(text.size()), match) != QJTemplateScan::Attempt::Matched)
            continue;
        // The look-ahead: no "%[if" at or after the end of the opening tag.
        if (match->groupStarts.at(bodyGroup) > last)
            return true;
    }
    if (gaveUp && scan.gaveUp())
        *gaveUp = true;
    return false;
}
