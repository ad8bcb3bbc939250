#pragma once

#include <QString>

class QJConditionalSearch;
class QJTemplateContext;

// Mode conditionals: "%[if edit]%...%[endif]%", "%[if !preview]%...%[endif]%" and
// the like keep or drop their body after the rendering mode. Each operation runs
// its positive pattern, then its negated one on the result, and answers the sum
// of the conditionals resolved (at most one per pattern and call: only the last
// "%[if" of the text can match).
class QJModeConditionalPass
{
public:
    static int replaceEditConditionsIn(QString &text, bool forEditMode);
    static int replacePreviewConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context);
    static int replacePublishConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context);

    // The same, for the conditional loop, which keeps one search over its rounds.
    static int replaceEditConditionsIn(QString &text, bool forEditMode, QJConditionalSearch &search);
    static int replacePreviewConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context,
                                          QJConditionalSearch &search);
    static int replacePublishConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context,
                                          QJConditionalSearch &search);
};
