#include "QJSmartInfoPass.h"

#include "QJTemplateContext.h"
#include "QJTemplateLimits.h"
#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include "foundation/NSMutableString.h"
#include "foundation/QJLog.h"

#include <QHash>
#include <QVarLengthArray>
#include <QVariantMap>

#include <algorithm>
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

// The token's groups as ICU's first path through the pattern takes them: the
// identifier as long as it goes, then each operation with as many spaces and as
// long an operand as it can take, as long as another follows. Where that path
// ends at the closing "%", it is the match ICU answers (it tries that path
// first); where it does not, ICU's backtracking decides, and this answers none.
// Reads the interior [from, to) of "%id=...%".
struct GreedyReading
{
    QStringView identifier;
    QStringView op; // the last operation's; null when none
    QStringView operand;
};

std::optional<GreedyReading> greedyReading(QStringView text, qsizetype from, qsizetype to)
{
    const auto skip = [&](qsizetype at, bool (*take)(char16_t)) {
        while (at < to && take(text.at(at).unicode()))
            ++at;
        return at;
    };
    const auto isSpace = [](char16_t c) { return c == u' '; };
    GreedyReading reading;
    qsizetype at = skip(from, isIdCharacter);
    reading.identifier = text.sliced(from, at - from);
    for (;;) {
        const qsizetype sign = skip(at, isSpace);
        if (sign >= to || !isOperatorCharacter(text.at(sign).unicode()))
            break;
        const qsizetype operand = skip(sign + 1, isSpace);
        at = skip(operand, isOperandCharacter);
        reading.op = text.sliced(sign, 1);
        reading.operand = text.sliced(operand, at - operand);
    }
    if (at != to)
        return std::nullopt;
    return reading;
}

} // namespace

QList<QJSmartInfoPass::Token> QJSmartInfoPass::tokensIn(const QString &text)
{
    // Candidates as ICU's find-all would take them. A token that ICU's first path
    // through the pattern reads ("%id=title%", by far the most common, or
    // "%id=link -href%") is read here; any other goes to ICU for its groups.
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
        if (const auto reading = greedyReading(view, interiorStart, limit - 1)) {
            const auto copy = [](QStringView part) { return part.isNull() ? QString() : part.toString(); };
            tokens.append({text.sliced(candidate, limit - candidate), reading->identifier.toString(),
                           copy(reading->op), copy(reading->operand)});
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

const QString &QJSmartInfoPass::valueOf(const Token &token, QHash<QString, QString> &values,
                                        QJTemplateContext &context, bool forPublish, const QString &path)
{
    auto found = values.constFind(token.whole);
    if (found == values.constEnd()) {
        QVariantMap modifiers;
        if (token.op.size() == 1)
            modifiers.insert(QStringLiteral("operator"), token.op);
        if (!token.operand.isEmpty())
            modifiers.insert(QStringLiteral("operand"), token.operand);
        const QString value = context.stringForCustom(token.identifier, modifiers, forPublish, path);
        found = values.insert(token.whole, value.isNull() ? QStringLiteral("") : value);
    }
    return *found;
}

void QJSmartInfoPass::logTooLong()
{
    QJLog::log("replaceSmartInfoIn", QStringLiteral("the values would make the text longer than %1 characters; round abandoned")
                                         .arg(QJTemplateLimits::maxTextLength));
}

std::optional<int> QJSmartInfoPass::replaceInOneReading(QString &text, const QList<Token> &tokens,
                                                        QHash<QString, QString> &values, QJTemplateContext &context,
                                                        bool forPublish, const QString &path)
{
    // The distinct whole texts, and every occurrence of one, left to right.
    QVarLengthArray<QStringView, 8> wholes;
    for (const Token &token : tokens) {
        if (std::find(wholes.cbegin(), wholes.cend(), QStringView(token.whole)) == wholes.cend())
            wholes.append(token.whole);
    }
    struct Occurrence
    {
        qsizetype start;
        qsizetype end;
        qsizetype whole;
    };
    QVarLengthArray<Occurrence, 8> occurrences;
    QVarLengthArray<int, 8> counts(wholes.size());
    std::fill(counts.begin(), counts.end(), 0);
    const QStringView view(text);
    for (qsizetype at = view.indexOf(u'%'); at >= 0; at = view.indexOf(u'%', at)) {
        // A whole text is "%id=", no "%", then "%": it can only end at the next one.
        const qsizetype close = at + 4 <= view.size() ? view.indexOf(u'%', at + 4) : -1;
        if (close < 0)
            return std::nullopt;
        const QStringView span = view.sliced(at, close + 1 - at);
        const auto whole = std::find(wholes.cbegin(), wholes.cend(), span);
        if (whole == wholes.cend())
            return std::nullopt;
        if (close + 1 < view.size() && (view.at(close + 1) == u'i' || view.at(close + 1) == u'%'))
            return std::nullopt;
        occurrences.append({at, close + 1, whole - wholes.cbegin()});
        ++counts[whole - wholes.cbegin()];
        at = close + 1;
    }
    // The values in match order, and the length after each token's turn, as
    // replacing one by one would reach them.
    qsizetype length = text.size();
    int sum = 0;
    // Copies: a reference into the values would not outlive their next insertion.
    QVarLengthArray<std::optional<QString>, 8> replacements(wholes.size());
    for (const Token &token : tokens) {
        const qsizetype index = std::find(wholes.cbegin(), wholes.cend(), QStringView(token.whole)) - wholes.cbegin();
        const QString &value = valueOf(token, values, context, forPublish, path);
        if (value.contains(u'%'))
            return std::nullopt;
        if (replacements[index])
            continue; // its occurrences are gone: the second turn finds none
        replacements[index] = value;
        const qsizetype growth = value.size() - token.whole.size();
        if (growth > 0 && length + counts[index] * growth > QJTemplateLimits::maxTextLength) {
            logTooLong();
            return 0;
        }
        length += counts[index] * growth;
        sum += counts[index];
    }
    QString replaced;
    replaced.reserve(length);
    qsizetype from = 0;
    for (const Occurrence &each : occurrences) {
        replaced += view.sliced(from, each.start - from);
        replaced += *replacements[each.whole];
        from = each.end;
    }
    replaced += view.sliced(from);
    text = replaced;
    return sum;
}

int QJSmartInfoPass::replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish,
                                        const QString &path)
{
    const QList<Token> matches = tokensIn(text);
    if (matches.isEmpty())
        return 0;

    // One value per token text in a round: a published image is written once.
    QHash<QString, QString> values;
    if (const std::optional<int> sum = replaceInOneReading(text, matches, values, context, forPublish, path))
        return *sum;
    QString copy = text;
    int sum = 0;
    for (const Token &match : std::as_const(matches)) {
        const QString &whole = match.whole;
        const QString &value = valueOf(match, values, context, forPublish, path);
        if (QJTemplateText::replacingGrowsPast(copy, whole, value.size(), QJTemplateLimits::maxTextLength)) {
            logTooLong();
            return 0;
        }
        sum += NSMutableString::replaceOccurrencesOfString(copy, whole, value);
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
