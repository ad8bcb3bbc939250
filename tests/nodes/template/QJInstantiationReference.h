/*
 * Gives a slow but direct reading of repeats and placeholders to compare the scanners against.
 * Each search builds a fresh ICU matcher with the shared time limit. Any failure status sets a
 * sticky flag, which gaveUp combines with that of the token helper. replaceRepeats runs rounds of
 * repeatRound, and each round either rewrites a repeat's count or expands the first repeat.
 * firstPlaceholder and namedArguments run the stored placeholder and argument patterns over the
 * given text.
 */
#pragma once

// Repeats and placeholders read plainly, as a yardstick for the scanners: the
// stored patterns run with ICU's own find over the whole text (the repeat
// pattern with its look-ahead), with no guards, anchoring or spans; the counts
// and copies follow the written rules step by step. Only the caps on copies,
// rounds and the text size are shared. Header-only, so that the fuzz target
// shares it.

#include "nodes/template/QJInstantiationPatterns.h"
#include "nodes/template/QJRepeatContext.h"
#include "nodes/template/QJRepeatExpander.h"
#include "nodes/template/QJTemplateLimits.h"

#include "QJTemplateReference.h"

#include "foundation/NSMutableString.h"
#include "foundation/NSString.h"
#include "foundation/QJValueReader.h"
#include "foundation/QJIcuString.h"

#include <QStringList>
#include <QVariantMap>

#include <unicode/regex.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

// Group i holds ICU capture group i, with group 0 being the whole match, so callers can index by
// the pattern's own group numbers.
struct QJReferencePlaceholder
{
    QString kind;
    int start = 0;
    int end = 0;
    QStringList groups;
};

class QJInstantiationReference
{
public:
    explicit QJInstantiationReference(int32_t timeLimit)
        : m_timeLimit(timeLimit), m_templates(timeLimit)
    {
    }

    // Once either side has failed it stays failed, so callers can check once after a series of
    // calls.
    bool gaveUp() const { return m_gaveUp || m_templates.gaveUp(); }

    // The first match of the first listed kind that has one.
    std::optional<QJReferencePlaceholder> firstPlaceholder(const QStringList &kinds, const QString &text)
    {
        // Kind order decides before position: a match of an earlier kind wins even when a later
        // kind matches earlier in the text.
        for (const QString &kind : kinds) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::UnicodeString input = QJIcuString::toIcu(text);
            auto m = matcher(placeholderPattern(kind), input);
            if (m->find(status) && U_SUCCESS(status)) {
                QJReferencePlaceholder found{kind, int(m->start(status)), int(m->end(status)), {}};
                // The loop runs up to and including groupCount, so the list holds group 0 plus
                // every capture group.
                for (int32_t i = 0; i <= m->groupCount(); ++i)
                    found.groups.append(QJIcuString::fromIcu(m->group(i, status)));
                return found;
            }
            if (U_FAILURE(status))
                m_gaveUp = true;
        }
        return std::nullopt;
    }

    std::optional<QVariantMap> namedArguments(const QString &placeholder)
    {
        const icu::UnicodeString input = QJIcuString::toIcu(placeholder);
        auto m = matcher(QJInstantiationPatterns::namedArgument(), input);
        QVariantMap arguments;
        UErrorCode status = U_ZERO_ERROR;
        // Each argument match adds an entry under its name, from group 1. The value is group 3
        // when that is non-empty and group 5 otherwise, and a repeated name is overwritten, so the
        // later value wins.
        while (m->find(status) && U_SUCCESS(status)) {
            const QString digits = QJIcuString::fromIcu(m->group(3, status));
            arguments.insert(QJIcuString::fromIcu(m->group(1, status)), digits.isEmpty() ? QJIcuString::fromIcu(m->group(5, status)) : digits);
        }
        if (U_FAILURE(status))
            m_gaveUp = true;
        // Returning nullopt when nothing matched lets callers tell "no named arguments" apart from
        // an empty map.
        if (arguments.isEmpty())
            return std::nullopt;
        return arguments;
    }

    void replaceRepeats(QString &text, QJRepeatContext &context)
    {
        // A null text is left null rather than being expanded to an empty string.
        if (text.isNull())
            return;
        for (int round = 0; round < QJRepeatExpander::maxRounds && !gaveUp(); ++round) {
            const QString before = text;
            // Expansion also stops when a round leaves the text exactly as it was, so a repeat
            // that rewrites into itself cannot use up every round.
            if (!repeatRound(text, context) || text == before)
                return;
        }
    }

private:
    bool repeatRound(QString &text, QJRepeatContext &context)
    {
        const icu::UnicodeString input = QJIcuString::toIcu(text);
        auto m = matcher(QJInstantiationPatterns::repeat(), input);
        UErrorCode status = U_ZERO_ERROR;
        if (!m->find(status) || U_FAILURE(status)) {
            if (U_FAILURE(status))
                m_gaveUp = true;
            return false;
        }
        const QString whole = QJIcuString::fromIcu(m->group(0, status));
        const QString count = QJIcuString::fromIcu(m->group(1, status));
        const QString body = QJIcuString::fromIcu(m->group(2, status));

        QString evaluated = count;
        // Tokens and expressions inside the count are replaced first. If anything changed, the
        // round only rewrites the count and returns, and the repeat is expanded in the next round
        // from the new count.
        const int tokens = m_templates.replaceSmartInfoIn(evaluated, context, false, QStringLiteral(""));
        const int expressions = m_templates.replaceExpressionsIn(evaluated);
        if (tokens != 0 || expressions != 0) {
            QString replaced = text;
            // Every occurrence of the count text in the template is replaced, not only the one
            // inside this repeat. If nothing matched, the round goes on with the original count.
            if (NSMutableString::replace(replaced, count, evaluated) != 0) {
                if (replaced.size() > QJTemplateLimits::maxTextLength)
                    return false;
                text = replaced;
                return true;
            }
        }

        int n = 0;
        // Count resolution, traced with the test values: a literal "3" gives 3, "half" (2.5)
        // rounds to 3, "flag" gives 1, and "neg" gives -1. With -1 the copy loop never runs, so
        // the repeat is removed.
        if (NSString::intValue(count) > 0) {
            n = NSString::intValue(count);
        } else if (const QVariant value = context.customValue(count); roundedCount(value) != 0) {
            n = roundedCount(value);
        } else {
            QVariant fallback;
            // Every entry is scanned and a later matching definition overwrites an earlier one, so
            // the last default wins. Entries that are not maps, or whose id is not a string, are
            // ignored.
            for (const QVariant &entry : context.customItems()) {
                const QVariantMap definition = entry.toMap();
                if (entry.metaType() == QMetaType::fromType<QVariantMap>()
                    && definition.value(QStringLiteral("id")).metaType() == QMetaType::fromType<QString>()
                    && definition.value(QStringLiteral("id")).toString() == count
                    && definition.contains(QStringLiteral("default")))
                    fallback = definition.value(QStringLiteral("default"));
            }
            if (fallback.isValid()) {
                n = QJValueReader::intValue(fallback).value_or(0);
                context.setCustomValue(count, n);
            }
            // A zero result becomes one copy and is stored. For example, "zero" with default 0
            // first stores 0, then 1, and is repeated once.
            if (n == 0) {
                n = 1;
                context.setCustomValue(count, 1);
            }
        }
        n = std::min(n, QJRepeatExpander::maxCopies);
        QString copies;
        for (int i = 0; i < n; ++i) {
            QString copy = body;
            // Each copy gets its 0-based position in place of %id=repeatIndex%; with n = 3 the
            // copies carry 0, 1 and 2.
            NSMutableString::replace(copy, QStringLiteral("%id=repeatIndex%"), QString::number(i));
            copies += copy;
            // The size is checked after every copy, so a huge count stops the expansion as soon as
            // the limit is passed, before all copies are built.
            if (copies.size() > QJTemplateLimits::maxTextLength)
                return false;
        }
        QString replaced = text;
        // Every occurrence of the whole matched repeat is replaced by the copies. The round
        // reports progress only if at least one occurrence was found.
        const int replacements = NSMutableString::replace(replaced, whole, copies);
        if (replaced.size() > QJTemplateLimits::maxTextLength)
            return false;
        text = replaced;
        return replacements != 0;
    }

    // Compiled here from the stored format, once per kind.
    static const icu::RegexPattern &placeholderPattern(const QString &kind)
    {
        // Lives for the whole process, so each kind is compiled once and shared by every reference
        // instance.
        static std::map<QString, std::unique_ptr<icu::RegexPattern>> compiled;
        auto &pattern = compiled[kind];
        if (!pattern) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError;
            pattern.reset(icu::RegexPattern::compile(QJIcuString::toIcu(QJInstantiationPatterns::placeholderPatternText(kind)), 0,
                                                     parseError, status));
        }
        return *pattern;
    }

    static int roundedCount(const QVariant &value)
    {
        // Booleans count as 1 or 0. Numbers and strings are rounded half away from zero and
        // clamped to int, so 1.5 gives 2. Any other type gives 0.
        if (value.metaType() == QMetaType::fromType<bool>())
            return value.toBool() ? 1 : 0;
        double number = 0;
        if (QJValueReader::isNumber(value))
            number = value.toDouble();
        else if (value.metaType() == QMetaType::fromType<QString>())
            number = NSString::floatValue(value.toString());
        else
            return 0;
        return QJValueReader::clampToInt(std::round(number));
    }

    std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern &pattern, const icu::UnicodeString &input)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> result(pattern.matcher(input, status));
        // The time limit set here makes a runaway search end with a failure status, which the
        // callers turn into gaveUp.
        result->setTimeLimit(m_timeLimit, status);
        return result;
    }

    int32_t m_timeLimit;
    bool m_gaveUp = false;
    QJTemplateReference m_templates;
};
