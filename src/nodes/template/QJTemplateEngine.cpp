#include "QJTemplateEngine.h"

#include "QJIntegerExpressionPass.h"
#include "QJModeConditionalPass.h"
#include "QJNumericConditionalPass.h"
#include "QJSmartInfoPass.h"
#include "QJStringExpressionPass.h"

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
    const bool editMode = !forPublish;
    int count = 0;
    do {
        count = replaceEditConditionsIn(text, editMode);
        count += replacePreviewConditionsIn(text, editMode, context);
        count += replacePublishConditionsIn(text, editMode, context);
        count += replaceExpressionsIn(text);
        count += QJNumericConditionalPass::replaceNumericConditionsIn(text);
    } while (count != 0);
}
