/*
 * Resolves edit, preview and publish conditionals in place. Each public operation works out
 * whether its mode holds, then calls replaceOne for the positive tag and then for the negated tag,
 * which sees the text the first call left. replaceOne lets a QJConditionalSearch pick a candidate
 * tag by its ending. Only then does it build a QJTemplateScan on the anchored pattern and try it
 * at that position. The match becomes its body or nothing, and the search is told of the edit. The
 * overloads without a search make one for a single call; the others share the caller's search
 * across rounds.
 */
#include "QJModeConditionalPass.h"

#include "QJConditionalSearch.h"
#include "QJTemplateContext.h"
#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"

#include "foundation/QJLog.h"

#include <optional>

namespace {

using Condition = QJTemplatePatterns::Condition;

// The negated ending also ends with the positive one ("!edit]%" ends with "edit]%"), so the
// positive guard lets both through and the anchored pattern tells them apart. Publish breaks out
// to the shared return after the switch.
QStringView keyword(Condition condition, bool negated)
{
    switch (condition) {
    case Condition::Edit:
        return negated ? u"!edit]%" : u"edit]%";
    case Condition::Preview:
        return negated ? u"!preview]%" : u"preview]%";
    case Condition::Publish:
        break;
    }
    return negated ? u"!publish]%" : u"publish]%";
}

// Replaces the match of one pattern, in place, by its body when keep holds and by
// nothing otherwise: the fixed "$1" and "" of the stored rule.
int replaceOne(QString &text, Condition condition, bool negated, bool keep, QJConditionalSearch &search,
               bool *gaveUp)
{
    const QStringView ending = keyword(condition, negated);
    const auto guard = [ending](QStringView tag) { return tag.endsWith(ending); };
    // Compiled and asked only for a tag the guard lets through: most texts have none.
    std::optional<QJTemplateScan> scan;
    // The scan reads the text as it is at this call. The negated call builds its own, so it reads
    // the text after the positive replacement.
    const auto attempt = [&](qsizetype start, QJTemplateMatch *found) {
        if (!scan)
            scan.emplace(QJTemplatePatterns::anchoredModeConditional(condition, negated), text);
        return scan->attemptAt(int(start), int(text.size()), found);
    };
    QJTemplateMatch match;
    if (!search.find(attempt, 1, guard, text, &match, gaveUp))
        return 0;
    // When the body is not kept, kept is empty and the whole conditional, tags included, is
    // removed.
    const QString kept = keep ? match.groups.at(1) : QString();
    text.replace(match.start, match.end - match.start, kept);
    // Reports where the replacement starts and its length, so a search kept across rounds stays in
    // step with the changed text.
    search.conditionalReplaced(text, match.start, kept.size(), false);
    return 1;
}

int replaceConditions(QString &text, Condition condition, bool holds, QJConditionalSearch &search,
                      const char *operation)
{
    // One flag is shared by both patterns, so a slow read logs once per operation.
    bool gaveUp = false;
    int count = replaceOne(text, condition, false, holds, search, &gaveUp);
    count += replaceOne(text, condition, true, !holds, search, &gaveUp);
    if (gaveUp)
        QJLog::log(operation, QStringLiteral("a conditional took too long to read and was left in place"));
    return count;
}

} // namespace

int QJModeConditionalPass::replaceEditConditionsIn(QString &text, bool forEditMode, QJConditionalSearch &search)
{
    return replaceConditions(text, Condition::Edit, forEditMode, search, "replaceEditConditionsIn");
}

int QJModeConditionalPass::replacePreviewConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context, QJConditionalSearch &search)
{
    // Preview holds only outside edit mode. With forEditMode true, "%[if preview]%" drops its body
    // and "%[if !preview]%" keeps it, whatever the context says.
    return replaceConditions(text, Condition::Preview, !forEditMode && context.isPreviewMode(), search,
                             "replacePreviewConditionsIn");
}

int QJModeConditionalPass::replacePublishConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context, QJConditionalSearch &search)
{
    return replaceConditions(text, Condition::Publish, !forEditMode && context.isPublishMode(), search,
                             "replacePublishConditionsIn");
}

int QJModeConditionalPass::replaceEditConditionsIn(QString &text, bool forEditMode)
{
    // A fresh search, used for this one call only.
    QJConditionalSearch search;
    return replaceEditConditionsIn(text, forEditMode, search);
}

int QJModeConditionalPass::replacePreviewConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context)
{
    QJConditionalSearch search;
    return replacePreviewConditionsIn(text, forEditMode, context, search);
}

int QJModeConditionalPass::replacePublishConditionsIn(QString &text, bool forEditMode,
                                                      const QJTemplateContext &context)
{
    QJConditionalSearch search;
    return replacePublishConditionsIn(text, forEditMode, context, search);
}
