#pragma once

#include <QString>

// One copy of the texts many nodes hold alike. A block type's template with
// its placeholders bound is the same text in every node of that type with as
// many children, and a page holds thousands of them: each node keeps the copy
// given here instead of its own. The few texts seen last are remembered, so a
// page made of a handful of block types shares nearly all of them, and the
// memory held stays a few templates' whatever the page.
class QJSharedTexts
{
public:
    // A remembered text equal to text, or text itself, remembered from now on.
    static QString shared(const QString &text);
};
