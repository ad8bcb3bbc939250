#include "QJStringExpressionPass.h"

#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"

#include "foundation/NSMutableString.h"
#include "foundation/QJLog.h"

int QJStringExpressionPass::replaceStringExpressionsIn(QString &text)
{
    QList<QJTemplateMatch> matches;
    {
        // Each class of the pattern stops at a quote, so an attempt costs at most
        // the text up to the fourth quote after its candidate: no span check needed.
        QJTemplateScan scan(QJTemplatePatterns::stringExpression(), text);
        matches = scan.findAll(u"%(", {});
        if (scan.gaveUp())
            QJLog::log("replaceStringExpressionsIn",
                       QStringLiteral("a comparison took too long to read and was left in place"));
    }
    for (const QJTemplateMatch &match : std::as_const(matches)) {
        const bool equal = match.groups.at(1) == match.groups.at(3);
        const bool result = match.groups.at(2) == u"==" ? equal : !equal;
        NSMutableString::replaceOccurrencesOfString(text, match.groups.at(0),
                                                    result ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return int(matches.size());
}
