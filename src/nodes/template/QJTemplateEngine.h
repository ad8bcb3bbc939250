#pragma once

#include <QString>

class QJTemplateContext;

// The template language's operations under the names the node gives them; the
// node's own operations delegate here with itself as the context.
class QJTemplateEngine
{
public:
    static int replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish, const QString &path);
    // Rounds of replaceSmartInfoIn until one answers 0, within the round cap.
    static int replaceSmartInfoUntilDone(QString &text, QJTemplateContext &context, bool forPublish,
                                         const QString &path);

    static int replaceStringExpressionsIn(QString &text);
    static int replaceBinaryIntegerExpressionsIn(QString &text);
    // Integer expressions first, then string comparisons; the sum of both.
    static int replaceExpressionsIn(QString &text);

    static int replaceEditConditionsIn(QString &text, bool forEditMode);
    static int replacePreviewConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context);
    static int replacePublishConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context);

    // Rounds of the mode conditionals (edit, preview, publish, in edit mode when not
    // publishing), the expressions and the numeric conditionals, until a round
    // changes nothing. Ends on every text: each counted change removes a "%".
    static void replaceConditionalsIn(QString &text, bool forPublish, const QJTemplateContext &context);
};
