#include "QJNumericConditionalPass.h"

#include "QJConditionalSearch.h"
#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"

#include "foundation/NSMutableString.h"
#include "foundation/QJLog.h"

int QJNumericConditionalPass::replaceNumericConditionsIn(QString &text)
{
    QJTemplateMatch match;
    bool gaveUp = false;
    const bool found =
        QJConditionalSearch::find(QJTemplatePatterns::anchoredNumericConditional(), 3, text, &match, &gaveUp);
    if (gaveUp)
        QJLog::log("replaceConditionalsIn", QStringLiteral("a conditional took too long to read and was left in place"));
    if (!found)
        return 0;
    const QString &value = match.groups.at(2);
    bool truth = !(value.isEmpty() || value == u"0" || value == u"False");
    if (match.groups.at(1) == u"!")
        truth = !truth;
    return NSMutableString::replaceOccurrencesOfString(text, match.groups.at(0),
                                                       truth ? match.groups.at(3) : match.groups.at(5));
}
