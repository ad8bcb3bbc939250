#include "QJSmartInfoPass.h"

#include "QJTemplateContext.h"
#include "QJTemplateLimits.h"
#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include "foundation/NSMutableString.h"
#include "foundation/QJLog.h"

#include <QHash>
#include <QVariantMap>

namespace {

bool isIdCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// "[+-\\*]": the range from "+" to the backslash, and "*".
bool isOperatorCharacter(char16_t c)
{
    return (c >= u'+' && c <= u'\\') || c == u'*';
}

bool isOperandCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
}

// The interior of a token, "([a-zA-Z0-9_\-]*)( *([+-\\*]) *([0-9.a-zA-Z_]*))*", as
// a set of automaton states, so that one pass decides what ICU would decide by
// backtracking (exponentially, on a long run of digits or capitals that fails).
enum : unsigned { InId = 1, BeforeOperator = 2, AfterOperator = 4, InOperand = 8 };

bool interiorCanMatch(QStringView interior)
{
    unsigned states = InId;
    for (const QChar qc : interior) {
        const char16_t c = qc.unicode();
        unsigned next = 0;
        const bool space = c == u' ';
        const bool op = isOperatorCharacter(c);
        if ((states & InId) && isIdCharacter(c))
            next |= InId;
        if ((states & (InId | BeforeOperator | InOperand)) && space)
            next |= BeforeOperator;
        if ((states & AfterOperator) && space)
            next |= AfterOperator | BeforeOperator;
        if (op)
            next |= AfterOperator;
        if ((states & (AfterOperator | InOperand)) && isOperandCharacter(c))
            next |= InOperand;
        states = next;
        if (!states)
            return false;
    }
    return states & (InId | AfterOperator | InOperand);
}

} // namespace

int QJSmartInfoPass::tokenSpan(QStringView text, int candidate)
{
    const int interiorStart = candidate + 4;
    const qsizetype close = text.indexOf(u'%', interiorStart);
    if (close < 0)
        return -1;
    return interiorCanMatch(text.mid(interiorStart, close - interiorStart)) ? int(close) + 1 : -1;
}

int QJSmartInfoPass::replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish,
                                        const QString &path)
{
    QList<QJTemplateMatch> matches;
    {
        QJTemplateScan scan(QJTemplatePatterns::smartInfo(), text);
        matches = scan.findAll(u"%id=", &QJSmartInfoPass::tokenSpan);
        if (scan.gaveUp())
            QJLog::log("replaceSmartInfoIn", QStringLiteral("a token took too long to read and was left in place"));
    }
    if (matches.isEmpty())
        return 0;

    QString copy = text;
    // One value per token text in a round: a published image is written once.
    QHash<QString, QString> values;
    int sum = 0;
    for (const QJTemplateMatch &match : std::as_const(matches)) {
        const QString &whole = match.groups.at(0);
        auto found = values.constFind(whole);
        if (found == values.constEnd()) {
            QVariantMap modifiers;
            if (match.groups.at(5).size() == 1)
                modifiers.insert(QStringLiteral("operator"), match.groups.at(5));
            if (!match.groups.at(6).isEmpty())
                modifiers.insert(QStringLiteral("operand"), match.groups.at(6));
            const QString value = context.stringForCustom(match.groups.at(3), modifiers, forPublish, path);
            found = values.insert(whole, value.isNull() ? QStringLiteral("") : value);
        }
        if (QJTemplateText::replacingGrowsPast(copy, whole, found->size(), QJTemplateLimits::maxTextLength)) {
            QJLog::log("replaceSmartInfoIn",
                       QStringLiteral("the values would make the text longer than %1 characters; round abandoned")
                           .arg(QJTemplateLimits::maxTextLength));
            return 0;
        }
        sum += NSMutableString::replaceOccurrencesOfString(copy, whole, *found);
    }
    if (sum != 0)
        text = copy;
    return sum;
}

int QJSmartInfoPass::replaceSmartInfoUntilDone(QString &text, QJTemplateContext &context, bool forPublish,
                                               const QString &path)
{
    int total = 0;
    for (int round = 0; round < QJTemplateLimits::maxSmartInfoRounds; ++round) {
        const int replaced = replaceSmartInfoIn(text, context, forPublish, path);
        if (replaced == 0)
            return total;
        total += replaced;
    }
    QJLog::log("replaceSmartInfoIn", QStringLiteral("stopped after %1 rounds; the remaining tokens stay in the text")
                                         .arg(QJTemplateLimits::maxSmartInfoRounds));
    return total;
}
