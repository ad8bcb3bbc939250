#pragma once

#include <QStringView>

// Literal measures of template text that the passes take before they edit it.
class QJTemplateText
{
public:
    // True when replacing every occurrence of target (left to right, never
    // overlapping, as the counted replace-all finds them) by a text of
    // replacementLength units would make the text longer than cap. A replacement
    // no longer than its target never does, and costs no search.
    static bool replacingGrowsPast(QStringView text, QStringView target, qsizetype replacementLength, qsizetype cap);
};
