/*
 * Expands repeat blocks one round at a time. Each round asks QJRepeatSearch for one block and
 * evaluates its count text through the smart-info and expression passes. If evaluation changed the
 * count, the count text is rewritten in the template and the round ends, so the next search sees
 * the evaluated count. Otherwise copiesFor settles the count, it is clamped to maxCopies, and the
 * whole block is replaced by that many copies of its body. Every replacement's resulting length is
 * computed first and checked against QJTemplateLimits::maxTextLength before any text is built.
 */
#include "QJRepeatExpander.h"

#include "QJRepeatContext.h"
#include "QJRepeatSearch.h"
#include "QJTemplateEngine.h"
#include "QJTemplateLimits.h"
#include "QJTemplateScan.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJValueReader.h"

#include <QVariantMap>

#include <cmath>

namespace {

// Matched without regard to case by occurancesOf; in each copy it becomes that copy's index.
const QString kRepeatIndex = QStringLiteral("%id=repeatIndex%");

// The length of the text after every occurrence of target (without regard to
// case, as the counted replace-all finds them) is replaced by a text of
// replacementLength units.
qint64 lengthAfterReplacing(const QString &text, const QString &target, qint64 replacementLength)
{
    const qint64 occurrences = QJRepeatExpander::occurancesOf(target, text);
    // For example, a 20-unit text holding the 3-unit target twice, replaced by 5 units, gives 20 +
    // 2 * (5 - 3) = 24.
    return qint64(text.size()) + occurrences * (replacementLength - qint64(target.size()));
}

// The number of decimal digits of all the numbers 0 to count - 1.
qint64 digitsUpTo(qint64 count)
{
    // Each pass counts one digit width: low to high - 1 are the numbers of that width, capped at
    // count. For count 12: 10 one-digit numbers plus 2 two-digit ones give 14.
    qint64 total = 0;
    for (qint64 low = 0, width = 1, high = 10; low < count; low = high, ++width, high *= 10)
        total += (std::min(count, high) - low) * width;
    return total;
}

// The length of `copies(body, count)` without building it.
qint64 copiesLength(const QString &body, int count)
{
    const qint64 indexes = QJRepeatExpander::occurancesOf(kRepeatIndex, body);
    // Each copy keeps the body minus its index markers and gains the digits of its own index. For
    // a 20-unit body with one 16-unit marker and count 12: 12 * (20 - 16) + 1 * 14 = 62.
    return qint64(count) * (qint64(body.size()) - indexes * kRepeatIndex.size()) + indexes * digitsUpTo(count);
}

bool tooLong(qint64 length)
{
    return length > QJTemplateLimits::maxTextLength;
}

// The last definition with that "id" and a "default": its default.
QVariant definitionDefault(const QVariantList &definitions, const QString &identifier)
{
    QVariant found;
    for (const QVariant &entry : definitions) {
        if (entry.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariantMap definition = entry.toMap();
        const QVariant id = definition.value(QStringLiteral("id"));
        const QVariant value = definition.value(QStringLiteral("default"));
        // Only map entries with a string id and a valid default count; a later match overwrites
        // found, so the last one wins.
        if (id.metaType() == QMetaType::fromType<QString>() && id.toString() == identifier && value.isValid())
            found = value;
    }
    return found;
}

enum class Round { Changed, Done };

Round expandOnce(QString &text, QJRepeatContext &context)
{
    QJTemplateMatch match;
    if (!QJRepeatSearch::find(text, &match))
        return Round::Done;
    const QString whole = match.groups.at(0);
    const QString countText = match.groups.at(1);
    const QString body = match.groups.at(2);

    QString evaluated = countText;
    const int tokens = QJTemplateEngine::replaceSmartInfoIn(evaluated, context, false, QStringLiteral(""));
    const int expressions = QJTemplateEngine::replaceExpressionsIn(evaluated);
    // When neither pass replaced anything, the count text is used as written.
    if (tokens != 0 || expressions != 0) {
        if (tooLong(lengthAfterReplacing(text, countText, evaluated.size()))) {
            QJLog::log("replaceRepeats", QStringLiteral("the count '%1' would make the template longer than %2 "
                                                        "characters; the repeat is left as it stands")
                                             .arg(countText)
                                             .arg(QJTemplateLimits::maxTextLength));
            return Round::Done;
        }
        // If the replace finds nothing, the round falls through and resolves the raw count text.
        if (NSMutableString::replace(text, countText, evaluated) != 0)
            return Round::Changed;
    }

    int count = QJRepeatExpander::copiesFor(countText, context);
    if (count > QJRepeatExpander::maxCopies) {
        QJLog::log("replaceRepeats", QStringLiteral("a repeat of %1 copies is cut to %2")
                                         .arg(count)
                                         .arg(QJRepeatExpander::maxCopies));
        count = QJRepeatExpander::maxCopies;
    }
    // A count of zero or less yields an empty replacement, which removes the block.
    const qint64 expansion = count > 0 ? copiesLength(body, count) : 0;
    // The expansion is checked on its own as well as the text's length after the block is
    // replaced.
    if (tooLong(expansion) || tooLong(lengthAfterReplacing(text, whole, expansion))) {
        QJLog::log("replaceRepeats", QStringLiteral("%1 copies would make the template longer than %2 characters; "
                                                    "the repeat is left as it stands")
                                         .arg(count)
                                         .arg(QJTemplateLimits::maxTextLength));
        return Round::Done;
    }
    const QString replacement = count > 0 ? QJRepeatExpander::copies(body, count) : QStringLiteral("");
    return NSMutableString::replace(text, whole, replacement) != 0 ? Round::Changed : Round::Done;
}

} // namespace

void QJRepeatExpander::replaceRepeats(QString &text, QJRepeatContext &context)
{
    if (text.isNull())
        return;
    for (int round = 0; round < maxRounds; ++round) {
        const QString before = text;
        // before is a copy, so a round that reports Changed but leaves the same text still ends
        // the loop.
        if (expandOnce(text, context) == Round::Done || text == before)
            return;
    }
    QJLog::log("replaceRepeats", QStringLiteral("stopped after %1 rounds; the remaining repeats stay in the text")
                                     .arg(maxRounds));
}

int QJRepeatExpander::copiesFor(const QString &countText, QJRepeatContext &context)
{
    // Only a positive leading integer is taken literally. For "0" or "-3", the text is looked up
    // as a property id instead.
    const int literal = NSString::intValue(countText);
    if (literal > 0)
        return literal;
    // A missing property gives an invalid QVariant, which countOf reads as 0 and so falls through.
    const int value = countOf(context.customValue(countText));
    if (value != 0)
        return value;
    const QVariant fallback = definitionDefault(context.customItems(), countText);
    if (fallback.isValid()) {
        const int byDefault = QJValueReader::intValue(fallback).value_or(0);
        // The default is stored even when it is 0; in that case the fallback below overwrites it
        // with 1.
        context.setCustomValue(countText, byDefault);
        if (byDefault != 0)
            return byDefault;
    }
    context.setCustomValue(countText, 1);
    return 1;
}

int QJRepeatExpander::countOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? 1 : 0;
    // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (QJValueReader::isNumber(value))
        return QJValueReader::clampToInt(std::round(value.toDouble()));
    if (value.metaType() == QMetaType::fromType<QString>())
        return QJValueReader::clampToInt(std::round(double(NSString::floatValue(value.toString()))));
    return 0;
}

QString QJRepeatExpander::copies(const QString &body, int count)
{
    QString result;
    const bool numbered = occurancesOf(kRepeatIndex, body) != 0;
    result.reserve(qsizetype(copiesLength(body, count)));
    for (int i = 0; i < count; ++i) {
        // Bodies without an index marker are appended unchanged, with no per-copy replace.
        if (!numbered) {
            result += body;
            continue;
        }
        QString copy = body;
        NSMutableString::replace(copy, kRepeatIndex, QString::number(i));
        result += copy;
    }
    return result;
}

int QJRepeatExpander::occurancesOf(const QString &part, const QString &in)
{
    // An empty part would match at every position without advancing, so it counts as none.
    if (part.isEmpty())
        return 0;
    int count = 0;
    // The search resumes after each match, so overlaps are not counted: "aa" occurs twice in
    // "aaaaa".
    for (qsizetype at = in.indexOf(part, 0, Qt::CaseInsensitive); at >= 0;
         at = in.indexOf(part, at + part.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}
