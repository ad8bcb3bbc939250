/*
 * Literal searches forwarded to QJLiteralSearch, and a check that a replace-all would push a text
 * past a cap before it runs. The check counts occurrences only when a cheap upper bound cannot
 * rule out passing the cap.
 */
#include "QJTemplateText.h"

#include "foundation/QJLiteralSearch.h"

qsizetype QJTemplateText::indexOf(QStringView text, QStringView needle, qsizetype from)
{
    return QJLiteralSearch::indexOf(text, needle, from);
}

qsizetype QJTemplateText::lastIndexOf(QStringView text, QStringView needle, qsizetype from)
{
    return QJLiteralSearch::lastIndexOf(text, needle, from);
}

bool QJTemplateText::replacingGrowsPast(QStringView text, QStringView target, qsizetype replacementLength,
                                        qsizetype cap)
{
    const qsizetype growth = replacementLength - target.size();
    if (growth <= 0 || target.isEmpty())
        return false;
    // Occurrences never overlap, so there are at most size / target.size() of them.
    if (text.size() + (text.size() / target.size()) * growth <= cap)
        return false;
    qsizetype length = text.size();
    qsizetype position = 0;
    // Counts left to right without overlap, as the replace-all does, and stops at the first
    // occurrence that passes cap.
    while ((position = indexOf(text, target, position)) >= 0) {
        length += growth;
        if (length > cap)
            return true;
        position += target.size();
    }
    return false;
}
