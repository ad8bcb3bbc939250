/*
 * Forwards each template operation to the pass that does it, and drives the conditional rendering
 * loop. replaceConditionalsIn runs rounds of the edit, preview and publish mode conditionals, then
 * the integer and string expressions while any "%(" may be left, then the numeric conditionals.
 * One QJConditionalSearch is handed to every pass of the loop, so what one pass learns about the
 * text is there for the next. The loop stops after the first round whose summed count is 0.
 */
#include "QJTemplateEngine.h"

#include "QJConditionalSearch.h"
#include "QJIntegerExpressionPass.h"
#include "QJModeConditionalPass.h"
#include "QJNumericConditionalPass.h"
#include "QJSmartInfoPass.h"
#include "QJStringExpressionPass.h"
#include "QJTemplateText.h"

int QJTemplateEngine::replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish,
                                         const QString &path)
{
    return QJSmartInfoPass::replaceSmartInfoIn(text, context, forPublish, path);
}

int QJTemplateEngine::replaceSmartInfoUntilDone(QString &text, QJTemplateContext &context, bool forPublish,
                                                const QString &path)
{
    return QJSmartInfoPass::replaceSmartInfoUntilDone(text, context, forPublish, path);
}

int QJTemplateEngine::replaceStringExpressionsIn(QString &text)
{
    return QJStringExpressionPass::replaceStringExpressionsIn(text);
}

int QJTemplateEngine::replaceBinaryIntegerExpressionsIn(QString &text)
{
    return QJIntegerExpressionPass::replaceBinaryIntegerExpressionsIn(text);
}

int QJTemplateEngine::replaceExpressionsIn(QString &text)
{
    // Kept as two statements because the order in which the operands of "+" are evaluated is
    // unspecified in C++, and the integer pass must change the text before the string pass reads
    // it.
    const int integers = replaceBinaryIntegerExpressionsIn(text);
    return integers + replaceStringExpressionsIn(text);
}

int QJTemplateEngine::replaceEditConditionsIn(QString &text, bool forEditMode)
{
    return QJModeConditionalPass::replaceEditConditionsIn(text, forEditMode);
}

int QJTemplateEngine::replacePreviewConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context)
{
    return QJModeConditionalPass::replacePreviewConditionsIn(text, forEditMode, context);
}

int QJTemplateEngine::replacePublishConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context)
{
    return QJModeConditionalPass::replacePublishConditionsIn(text, forEditMode, context);
}

void QJTemplateEngine::replaceConditionalsIn(QString &text, bool forPublish, const QJTemplateContext &context)
{
    // Every conditional starts "%[if" and every expression "%(": a text with
    // neither, as most blocks' markup and style are, gives the passes nothing.
    if (QJTemplateText::indexOf(text, u"%[if") < 0 && QJTemplateText::indexOf(text, u"%(") < 0)
        return;
    // Edit mode means "not publishing"; the same flag goes to all three mode passes in every
    // round.
    const bool editMode = !forPublish;
    // What the rounds learn about the text: where its last "%[if" is, and whether
    // any "%(" is left for the expression passes.
    QJConditionalSearch search;
    bool expressionsLeft = true;
    int count = 0;
    do {
        // Assigned, not added to, so each round's count starts from this pass alone and the loop
        // condition reflects only the latest round.
        count = QJModeConditionalPass::replaceEditConditionsIn(text, editMode, search);
        count += QJModeConditionalPass::replacePreviewConditionsIn(text, editMode, context, search);
        count += QJModeConditionalPass::replacePublishConditionsIn(text, editMode, context, search);
        // When the search reports a joined expression start after the mode passes, the expression
        // passes run again, even if the last round left no "%(".
        if (search.takeExpressionStartJoined())
            expressionsLeft = true;
        if (expressionsLeft) {
            const int expressions = replaceExpressionsIn(text);
            // Expressions changed the text, so whatever the search holds about positions in it is
            // told to start over.
            if (expressions != 0)
                search.textChanged();
            // Cleared after the expression passes so their own edits do not force a rerun next
            // round; expressionsLeft is recomputed from the text instead.
            search.takeExpressionStartJoined();
            // A replaced expression leaves a number, which never forms a new "%(".
            expressionsLeft = QJTemplateText::indexOf(text, u"%(") >= 0;
            count += expressions;
        }
        // Runs last in the round, after expressions have become numbers, so a condition written as
        // an expression is read by the numeric pattern in the same round.
        count += QJNumericConditionalPass::replaceNumericConditionsIn(text, search);
    } while (count != 0);
}
