/*
 * Runs each template pass the plain way, with ICU, as a yardstick for the engine's output. The
 * smart-info, expression and numeric-condition methods first collect every match of their pattern
 * over the whole text. They then rewrite the text by replacing each matched string, everywhere it
 * occurs, with a value computed from its capture groups. The mode-condition methods instead make
 * two ICU replace-alls that either keep capture group 1 or delete the whole match. Every matcher
 * shares one time limit, and any ICU failure sets a flag that is never cleared, so callers check
 * gaveUp() after a run.
 */
#pragma once

// The template language read plainly, as a yardstick for the engine: every pass
// runs its stored pattern with ICU over the whole text (find-all, or replace-all
// with the fixed "$1" and ""), then makes its literal replace-alls in order. No
// guards, no anchoring, no spans; only the engine's caps on the smart-info rounds
// and the text size. Header-only, so that the fuzz target shares it.

#include "nodes/template/QJIntegerExpressionPass.h"
#include "nodes/template/QJTemplateContext.h"
#include "nodes/template/QJTemplateLimits.h"
#include "nodes/template/QJTemplatePatterns.h"
#include "nodes/template/QJTemplateText.h"

#include "foundation/NSMutableString.h"
#include "foundation/QJIcuString.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <unicode/regex.h>

#include <memory>

class QJTemplateReference
{
public:
    // timeLimit in ICU units; past it an operation gives up and gaveUp() says so,
    // and its answer means nothing.
    explicit QJTemplateReference(int32_t timeLimit)
        : m_timeLimit(timeLimit)
    {
    }

    // Once an ICU call fails, this stays true for the rest of the object's life, across every
    // later pass.
    bool gaveUp() const { return m_gaveUp; }

    // Collects all matches from one copy of the text, then replaces each whole match in that copy
    // as a literal string. Group 3 is the key. Group 5 becomes the operator only when it is
    // exactly one character, and group 6 becomes the operand only when it is non-empty.
    int replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish, const QString &path)
    {
        QString copy = text;
        const QList<QStringList> matches = findAll(QJTemplatePatterns::smartInfo(), copy);
        int sum = 0;
        for (const QStringList &groups : matches) {
            QVariantMap modifiers;
            if (groups.at(5).size() == 1)
                modifiers.insert(QStringLiteral("operator"), groups.at(5));
            if (!groups.at(6).isEmpty())
                modifiers.insert(QStringLiteral("operand"), groups.at(6));
            QString value = context.stringForCustom(groups.at(3), modifiers, forPublish, path);
            // A null answer becomes an empty string, so the match is replaced by nothing.
            if (value.isNull())
                value = QStringLiteral("");
            // The growth is checked before every replacement. Going past maxTextLength abandons
            // the whole pass with 0, and the caller's text keeps its earlier content because only
            // the copy was changed.
            if (QJTemplateText::replacingGrowsPast(copy, groups.at(0), value.size(), QJTemplateLimits::maxTextLength))
                return 0;
            // Later matches are replaced in a copy that earlier replace-alls have already changed.
            // If an earlier match already removed every occurrence of this one, this step adds
            // nothing to the sum.
            sum += NSMutableString::replaceOccurrencesOfString(copy, groups.at(0), value);
        }
        // The copy is written back only when at least one replacement happened.
        if (sum != 0)
            text = copy;
        return sum;
    }

    // Group 2 chooses the test: "==" compares groups 1 and 3 for equality, and any other operator
    // gives inequality. The match is written as "1" or "0".
    int replaceStringExpressionsIn(QString &text)
    {
        const QList<QStringList> matches = findAll(QJTemplatePatterns::stringExpression(), text);
        for (const QStringList &groups : matches) {
            const bool equal = groups.at(1) == groups.at(3);
            const bool result = groups.at(2) == QStringLiteral("==") ? equal : !equal;
            NSMutableString::replaceOccurrencesOfString(text, groups.at(0), result ? QStringLiteral("1")
                                                                                   : QStringLiteral("0"));
        }
        // Counts the matches found, not the replacements made.
        return int(matches.size());
    }

    // Groups 1 to 4 go to the integer evaluator, and its result replaces the whole match as
    // decimal text. The count is the number of matches found.
    int replaceBinaryIntegerExpressionsIn(QString &text)
    {
        const QList<QStringList> matches = findAll(QJTemplatePatterns::integerExpression(), text);
        for (const QStringList &groups : matches) {
            const int value = QJIntegerExpressionPass::evaluate(groups.at(1), groups.at(2), groups.at(3), groups.at(4));
            NSMutableString::replaceOccurrencesOfString(text, groups.at(0), QString::number(value));
        }
        return int(matches.size());
    }

    int replaceExpressionsIn(QString &text)
    {
        // Integer expressions run first, so the string comparisons see the numbers those results
        // leave in the text. The sum counts the matches of both passes.
        const int integers = replaceBinaryIntegerExpressionsIn(text);
        return integers + replaceStringExpressionsIn(text);
    }

    int replaceEditConditionsIn(QString &text, bool forEditMode)
    {
        return replaceModeConditions(text, QJTemplatePatterns::Condition::Edit, forEditMode);
    }

    int replacePreviewConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context)
    {
        // Preview content holds only outside edit mode and only while the context reports preview
        // mode.
        return replaceModeConditions(text, QJTemplatePatterns::Condition::Preview,
                                     !forEditMode && context.isPreviewMode());
    }

    int replacePublishConditionsIn(QString &text, bool forEditMode, const QJTemplateContext &context)
    {
        // Publish content holds only outside edit mode and only while the context reports publish
        // mode.
        return replaceModeConditions(text, QJTemplatePatterns::Condition::Publish,
                                     !forEditMode && context.isPublishMode());
    }

    // Returns the number of replacements made, unlike the expression passes, which count matches.
    int replaceNumericConditionsIn(QString &text)
    {
        const QList<QStringList> matches = findAll(QJTemplatePatterns::numericConditional(), text);
        int count = 0;
        for (const QStringList &groups : matches) {
            const QString &value = groups.at(2);
            // Only an empty value, "0" or "False" (case-sensitive) is false. For example, "0" with
            // a "!" in group 1 becomes true and picks group 3.
            bool truth = !(value.isEmpty() || value == QStringLiteral("0") || value == QStringLiteral("False"));
            if (groups.at(1) == QStringLiteral("!"))
                truth = !truth;
            // A true condition keeps group 3 and a false one keeps group 5.
            count += NSMutableString::replaceOccurrencesOfString(text, groups.at(0), truth ? groups.at(3) : groups.at(5));
        }
        return count;
    }

private:
    // Every matcher gets the same time limit, so a long-running match fails with an error status
    // that findAll and replaceAll turn into gaveUp().
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::RegexPattern &pattern, const icu::UnicodeString &input)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> result(pattern.matcher(input, status));
        result->setTimeLimit(m_timeLimit, status);
        return result;
    }

    // Each match becomes a list of groupCount() + 1 strings, with index 0 holding the whole match.
    // The text is converted to ICU form once, before searching.
    QList<QStringList> findAll(const icu::RegexPattern &pattern, const QString &text)
    {
        const icu::UnicodeString input = QJIcuString::toIcu(text);
        auto m = matcher(pattern, input);
        QList<QStringList> matches;
        UErrorCode status = U_ZERO_ERROR;
        while (m->find(status) && U_SUCCESS(status)) {
            QStringList groups;
            for (int32_t i = 0; i <= m->groupCount(); ++i)
                groups.append(QJIcuString::fromIcu(m->group(i, status)));
            matches.append(groups);
        }
        // Matches found before a failure are still returned, so the caller must check gaveUp().
        if (U_FAILURE(status))
            m_gaveUp = true;
        return matches;
    }

    // ICU's replace-all answers no count, so the replacements are made one by one.
    int replaceAll(const icu::RegexPattern &pattern, QString &text, const icu::UnicodeString &replacement)
    {
        const icu::UnicodeString input = QJIcuString::toIcu(text);
        auto m = matcher(pattern, input);
        icu::UnicodeString output;
        UErrorCode status = U_ZERO_ERROR;
        int count = 0;
        while (m->find(status) && U_SUCCESS(status)) {
            m->appendReplacement(output, replacement, status);
            ++count;
        }
        // On failure, the text is left unchanged and the pass counts 0.
        if (U_FAILURE(status)) {
            m_gaveUp = true;
            return 0;
        }
        // appendTail copies the text after the last match. Without it, everything past that match
        // would be lost.
        m->appendTail(output);
        text = QJIcuString::fromIcu(output);
        return count;
    }

    // "$1" keeps the condition's body, and an empty replacement deletes the whole match. The two
    // pattern forms always get opposite replacements, so one form keeps its body exactly when the
    // other is removed. The second replace-all works on the text the first one produced.
    int replaceModeConditions(QString &text, QJTemplatePatterns::Condition condition, bool holds)
    {
        // "$1" is ICU replacement syntax for capture group 1.
        const icu::UnicodeString body(u"$1");
        const icu::UnicodeString nothing;
        int count = replaceAll(QJTemplatePatterns::modeConditional(condition, false), text, holds ? body : nothing);
        count += replaceAll(QJTemplatePatterns::modeConditional(condition, true), text, holds ? nothing : body);
        return count;
    }

    // Passed to setTimeLimit on every matcher this object makes.
    int32_t m_timeLimit;
    bool m_gaveUp = false;
};
