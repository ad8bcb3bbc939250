#include "QJIntegerExpressionPass.h"

#include "QJTemplatePatterns.h"
#include "QJTemplateScan.h"
#include "QJTemplateText.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "foundation/QJLog.h"

#include <cstdint>

namespace {

// The interior of an expression,
//   " *(\!*) *(-*[0-9]*|true|false) *([\=\!\+\-\<\>\*\&\|]+?) *(-*[0-9]*|True|False) *"
// matched without regard to case, as an automaton over a 32-bit state set: ICU's
// backtracking takes cubic time on long runs of operator characters that fail.
// States in pattern order; every empty step leads to a later state, so one pass
// in ascending order closes a set.
enum State : int {
    LeadingSpaces, Bangs, SpacesAfterBangs,
    LeftStart, LeftMinus, LeftDigits, LeftT, LeftTr, LeftTru, LeftTrue, LeftF, LeftFa, LeftFal, LeftFals, LeftFalse,
    SpacesAfterLeft, Operator, SpacesAfterOperator,
    RightStart, RightMinus, RightDigits, RightT, RightTr, RightTru, RightTrue, RightF, RightFa, RightFal, RightFals,
    RightFalse,
    TrailingSpaces,
    StateCount
};
static_assert(StateCount <= 32);

constexpr uint32_t bit(int state)
{
    return uint32_t(1) << state;
}

// The empty steps: from each state, the state one may enter without reading.
constexpr int emptyStep(int state)
{
    switch (state) {
    case LeadingSpaces: return Bangs;
    case Bangs: return SpacesAfterBangs;
    case SpacesAfterBangs: return LeftStart;
    case LeftStart: return LeftMinus;
    case LeftMinus: return LeftDigits;
    case LeftDigits:
    case LeftTrue:
    case LeftFalse: return SpacesAfterLeft;
    case Operator: return SpacesAfterOperator;
    case SpacesAfterOperator: return RightStart;
    case RightStart: return RightMinus;
    case RightMinus: return RightDigits;
    case RightDigits:
    case RightTrue:
    case RightFalse: return TrailingSpaces;
    default: return -1;
    }
}

uint32_t closure(uint32_t states)
{
    for (int state = 0; state < StateCount; ++state) {
        const int next = emptyStep(state);
        if ((states & bit(state)) && next >= 0)
            states |= bit(next);
    }
    return states;
}

bool isOperatorCharacter(char16_t c)
{
    switch (c) {
    case u'=': case u'!': case u'+': case u'-': case u'<': case u'>': case u'*': case u'&': case u'|':
        return true;
    default:
        return false;
    }
}

// The letter as the case-insensitive match sees it: ICU folds case, and the long
// s (U+017F) folds to "s".
char16_t folded(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c - u'A' + u'a');
    if (c == u'\u017f')
        return u's';
    return c;
}

// The word steps of one operand, from its start state.
uint32_t wordSteps(uint32_t states, char16_t letter, int start)
{
    static constexpr char16_t trueWord[] = u"true";
    static constexpr char16_t falseWord[] = u"false";
    uint32_t next = 0;
    const int t = start + (LeftT - LeftStart);
    const int f = start + (LeftF - LeftStart);
    if ((states & bit(start)) && letter == trueWord[0])
        next |= bit(t);
    if ((states & bit(start)) && letter == falseWord[0])
        next |= bit(f);
    for (int i = 1; i < 4; ++i) {
        if ((states & bit(t + i - 1)) && letter == trueWord[i])
            next |= bit(t + i);
    }
    for (int i = 1; i < 5; ++i) {
        if ((states & bit(f + i - 1)) && letter == falseWord[i])
            next |= bit(f + i);
    }
    return next;
}

uint32_t step(uint32_t states, char16_t c)
{
    uint32_t next = 0;
    const auto keep = [&](int state, bool accepted) {
        if ((states & bit(state)) && accepted)
            next |= bit(state);
    };
    keep(LeadingSpaces, c == u' ');
    keep(Bangs, c == u'!');
    keep(SpacesAfterBangs, c == u' ');
    keep(LeftMinus, c == u'-');
    keep(LeftDigits, c >= u'0' && c <= u'9');
    keep(SpacesAfterLeft, c == u' ');
    keep(SpacesAfterOperator, c == u' ');
    keep(RightMinus, c == u'-');
    keep(RightDigits, c >= u'0' && c <= u'9');
    keep(TrailingSpaces, c == u' ');
    if ((states & (bit(SpacesAfterLeft) | bit(Operator))) && isOperatorCharacter(c))
        next |= bit(Operator);
    const char16_t letter = folded(c);
    next |= wordSteps(states, letter, LeftStart) | wordSteps(states, letter, RightStart);
    return closure(next);
}

bool interiorCanMatch(QStringView interior)
{
    uint32_t states = closure(bit(LeadingSpaces));
    for (const QChar c : interior) {
        states = step(states, c.unicode());
        if (!states)
            return false;
    }
    return states & bit(TrailingSpaces);
}

int32_t operandValue(const QString &operand)
{
    const QString lower = operand.toLower();
    if (lower == u"true")
        return 1;
    return NSString::intValue(lower);
}

// Arithmetic on the two's-complement bits, where wrapping is defined.
int32_t wrapped(uint32_t bits)
{
    return static_cast<int32_t>(bits);
}

int32_t shiftedRight(int32_t value, int32_t count)
{
    // Arithmetic: the sign is kept, spelled out rather than left to the compiler.
    return value < 0 ? ~(~value >> count) : value >> count;
}

} // namespace

int QJIntegerExpressionPass::expressionSpan(QStringView text, int candidate)
{
    const int interiorStart = candidate + 2;
    const qsizetype close = text.indexOf(u')', interiorStart);
    if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != u'%')
        return -1;
    return interiorCanMatch(text.mid(interiorStart, close - interiorStart)) ? int(close) + 2 : -1;
}

int QJIntegerExpressionPass::evaluate(const QString &bangs, const QString &left, const QString &op,
                                      const QString &right)
{
    const int32_t l = operandValue(left);
    const int32_t r = operandValue(right);
    const uint32_t ul = uint32_t(l);
    const uint32_t ur = uint32_t(r);
    int32_t result = 0;
    if (op == u"==")
        result = l == r;
    else if (op == u"!=")
        result = l != r;
    else if (op == u"+")
        result = wrapped(ul + ur);
    else if (op == u"-")
        result = wrapped(ul - ur);
    else if (op == u"*")
        result = wrapped(ul * ur);
    else if (op == u"&&")
        result = l != 0 && r != 0;
    else if (op == u"||")
        result = l != 0 || r != 0;
    else if (op == u"<")
        result = l < r;
    else if (op == u"<=")
        result = l <= r;
    else if (op == u">")
        result = l > r;
    else if (op == u">=")
        result = l >= r;
    else if (op == u">>")
        result = shiftedRight(l, r & 31);
    else if (op == u"<<")
        result = wrapped(ul << (ur & 31));
    if (!bangs.isEmpty())
        result = result == 0 ? 1 : 0;
    return result;
}

int QJIntegerExpressionPass::replaceBinaryIntegerExpressionsIn(QString &text)
{
    // Most "%(" of blocks open string comparisons, which no integer expression
    // spans: the pattern is compiled, and ICU asked, only once one can match.
    bool spanned = false;
    for (qsizetype at = QJTemplateText::indexOf(text, u"%("); at >= 0 && !spanned;
         at = QJTemplateText::indexOf(text, u"%(", at + 1))
        spanned = expressionSpan(text, int(at)) >= 0;
    if (!spanned)
        return 0;
    QList<QJTemplateMatch> matches;
    {
        QJTemplateScan scan(QJTemplatePatterns::integerExpression(), text);
        matches = scan.findAll(u"%(", &QJIntegerExpressionPass::expressionSpan);
        if (scan.gaveUp())
            QJLog::log("replaceBinaryIntegerExpressionsIn",
                       QStringLiteral("an expression took too long to read and was left in place"));
    }
    for (const QJTemplateMatch &match : std::as_const(matches)) {
        const int value = evaluate(match.groups.at(1), match.groups.at(2), match.groups.at(3), match.groups.at(4));
        NSMutableString::replaceOccurrencesOfString(text, match.groups.at(0), QString::number(value));
    }
    return int(matches.size());
}
