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

#include <optional>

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

bool isPlainIdentifier(QStringView interior)
{
    for (const QChar c : interior) {
        if (!isIdCharacter(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

QList<QJSmartInfoPass::Token> QJSmartInfoPass::tokensIn(const QString &text)
{
    // Candidates as ICU's find-all would take them. A token that is a plain id
    // ("%id=title%", by far the most common) is read here: the pattern can only
    // take it whole, with no operator. Any other goes to ICU for its groups.
    QList<Token> tokens;
    std::optional<QJTemplateScan> scan;
    const QStringView view(text);
    static constexpr QStringView opening = u"%id=";
    qsizetype position = 0;
    while ((position = QJTemplateText::indexOf(view, opening, position)) >= 0) {
        const int candidate = int(position);
        const int limit = tokenSpan(view, candidate);
        position = candidate + 1;
        if (limit < 0)
            continue;
        const qsizetype interiorStart = candidate + opening.size();
        if (isPlainIdentifier(view.sliced(interiorStart, limit - 1 - interiorStart))) {
            tokens.append({text.sliced(candidate, limit - candidate),
                           text.sliced(interiorStart, limit - 1 - interiorStart), QString(), QString()});
            position = limit;
            continue;
        }
        if (!scan)
            scan.emplace(QJTemplatePatterns::smartInfo(), text);
        QJTemplateMatch match;
        if (scan->attemptAt(candidate, limit, &match) != QJTemplateScan::Attempt::Matched)
            continue;
        position = std::max(match.end, candidate + 1);
        tokens.append({match.groups.at(0), match.groups.at(3), match.groups.at(5), match.groups.at(6)});
    }
    if (scan && scan->gaveUp())
        QJLog::log("replaceSmartInfoIn", QStringLiteral("a token took too long to read and was left in place"));
    return tokens;
}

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
    const QList<Token> matches = tokensIn(text);
    if (matches.isEmpty())
        return 0;

    QString copy = text;
    // One value per token text in a round: a published image is written once.
    QHash<QString, QString> values;
    int sum = 0;
    for (const Token &match : std::as_const(matches)) {
        const QString &whole = match.whole;
        auto found = values.constFind(whole);
        if (found == values.constEnd()) {
            QVariantMap modifiers;
            if (match.op.size() == 1)
                modifiers.insert(QStringLiteral("operator"), match.op);
            if (!match.operand.isEmpty())
                modifiers.insert(QStringLiteral("operand"), match.operand);
            const QString value = context.stringForCustom(match.identifier, modifiers, forPublish, path);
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
