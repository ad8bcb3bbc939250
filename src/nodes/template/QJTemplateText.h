#pragma once

#include <QStringView>

// Literal searches and measures of template text. The searches are for short
// needles ("%(", "%[if", "%id="): a plain scan for the first character with a
// compare there, where a general string search would hash every position.
class QJTemplateText
{
public:
    // The first place at or after from where needle starts, or -1.
    static qsizetype indexOf(QStringView text, QStringView needle, qsizetype from = 0);
    // The last place at or before from where needle starts, or -1.
    static qsizetype lastIndexOf(QStringView text, QStringView needle, qsizetype from);

    // True when replacing every occurrence of target (left to right, never
    // overlapping, as the counted replace-all finds them) by a text of
    // replacementLength units would make the text longer than cap. A replacement
    // no longer than its target never does, and costs no search.
    static bool replacingGrowsPast(QStringView text, QStringView target, qsizetype replacementLength, qsizetype cap);
};
