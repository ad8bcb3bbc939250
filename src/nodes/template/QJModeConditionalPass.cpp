#include "QJModeConditionalPass.h"

#include "QJConditionalSearch.h"
#include "QJTemplateContext.h"
#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"

#include "foundation/QJLog.h"

namespace {

// Replaces the match of one pattern, in place, by its body when keep holds and by
// nothing otherwise: the fixed "$1" and "" of the stored rule.
int replaceOne(QString &text, QJTemplatePatterns::Condition condition, bool negated, bool keep, bool *gaveUp)
{
    QJTemplateMatch match;
    if (!QJConditionalSearch::find(QJTemplatePatterns::anchoredModeConditional(condition, negated), 1, text, &match,
                                   gaveUp))
        return 0;
    text.replace(match.start, match.end - match.start, keep ? match.groups.at(1) : QString());
    return 1;
}

int replaceConditions(QString &text, QJTemplatePatterns::Condition condition, bool holds, const char *operation)
{
    bool gaveUp = false;
    int count = replaceOne(text, condition, false, holds, &gaveUp);
    count += replaceOne(text, condition, true, !holds, &gaveUp);
    if (gaveUp)
        QJLog::log(operation, QStringLiteral("a conditional took too long to read and was left in place"));
    return count;
}

} // namespace

int QJModeConditionalPass::replaceEditConditionsIn(QString &text, bool forEditMode)
{
    return replaceConditions(text, QJTemplatePatterns::Condition::Edit, forEditMode, "replaceEditConditionsIn");
}

int QJModeConditionalPass::replacePreviewConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context)
{
    return replaceConditions(text, QJTemplatePatterns::Condition::Preview, !forEditMode && context.isPreviewMode(),
                             "replacePreviewConditionsIn");
}

int QJModeConditionalPass::replacePublishConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context)
{
    return replaceConditions(text, QJTemplatePatterns::Condition::Publish, !forEditMode && context.isPublishMode(),
                             "replacePublishConditionsIn");
}
