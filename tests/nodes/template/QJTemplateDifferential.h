/*
 * Collects each outcome in a QJTemplateComparison: an empty difference means agreement, and
 * skipped marks a run where the reference gave up on time. compare runs each pass on two copies of
 * the text through one step lambda. Once a difference or a skip is recorded, every later step does
 * nothing and returns 0, which also ends both round loops. After the steps, replaceConditionalsIn
 * is run as one call from the text left by the token rounds, and it must land on the same text the
 * separate steps reached.
 */
#pragma once

// Runs the engine and the plain reading side by side on one template, pass by
// pass, as the callers do (smart-info rounds, then the conditional loop), and
// names the first step where their text or their count differ. Header-only, for
// the differential test and the fuzz target.

#include "QJFakeTemplateContext.h"
#include "QJTemplateReference.h"

#include "nodes/template/QJNumericConditionalPass.h"
#include "nodes/template/QJTemplateEngine.h"

#include <QString>

#include <functional>

// Result of one compare; both members keep their defaults when engine and reference agree
// throughout.
struct QJTemplateComparison
{
    QString difference; // empty when the two agree
    bool skipped = false; // the reference passed its time limit
};

class QJTemplateDifferential
{
public:
    // In ICU units: generous, so that only inputs on which the plain reading
    // really backtracks for long are skipped.
    static constexpr int32_t referenceTimeLimit = 200;

    static QJTemplateComparison compare(const QString &input, QJFakeTemplateContext &context, bool forPublish)
    {
        QJTemplateComparison result;
        // A new reference for each comparison, so its gave-up state concerns this template only.
        QJTemplateReference reference(referenceTimeLimit);
        QString engineText = input;
        QString referenceText = input;
        const QString path = QStringLiteral("../");

        // Runs one pass on each side and returns the engine's count only when both counts and both
        // texts agree. Every other outcome returns 0, so callers that loop until 0 stop too.
        const auto step = [&](const char *name, const std::function<int(QString &)> &engine,
                              const std::function<int(QString &)> &plain) {
            if (!result.difference.isEmpty() || result.skipped)
                return 0;
            const int engineCount = engine(engineText);
            const int referenceCount = plain(referenceText);
            // A reference that gave up is not compared: the run counts as skipped, not as a
            // difference.
            if (reference.gaveUp()) {
                result.skipped = true;
                return 0;
            }
            if (engineCount != referenceCount || engineText != referenceText) {
                // The message names the step and shows each side's count and text.
                result.difference = QStringLiteral("%1: engine %2 \"%3\", reference %4 \"%5\"")
                                        .arg(QLatin1String(name))
                                        .arg(engineCount)
                                        .arg(engineText)
                                        .arg(referenceCount)
                                        .arg(referenceText);
                return 0;
            }
            return engineCount;
        };

        // Token rounds go on while a round replaces something, up to maxSmartInfoRounds.
        for (int round = 0; round < QJTemplateLimits::maxSmartInfoRounds; ++round) {
            const int replaced = step(
                "replaceSmartInfoIn",
                [&](QString &text) { return QJTemplateEngine::replaceSmartInfoIn(text, context, forPublish, path); },
                [&](QString &text) { return reference.replaceSmartInfoIn(text, context, forPublish, path); });
            if (replaced == 0)
                break;
        }
        // Kept so that the conditional loop can be rerun as a single call at the end.
        const QString afterTokens = engineText;

        // The conditional passes take edit mode, which is the opposite of forPublish.
        const bool editMode = !forPublish;
        int roundCount = 0;
        // A round sums the counts of all six passes in this order and repeats until a round
        // changes nothing. Example: in "%[if %( 5 > 3 )%]%big%[endif]%" the expression becomes "1"
        // before the numeric pass runs, so both resolve in one round, and a second round that
        // finds nothing ends the loop.
        do {
            roundCount = step(
                "replaceEditConditionsIn",
                [&](QString &text) { return QJTemplateEngine::replaceEditConditionsIn(text, editMode); },
                [&](QString &text) { return reference.replaceEditConditionsIn(text, editMode); });
            roundCount += step(
                "replacePreviewConditionsIn",
                [&](QString &text) { return QJTemplateEngine::replacePreviewConditionsIn(text, editMode, context); },
                [&](QString &text) { return reference.replacePreviewConditionsIn(text, editMode, context); });
            roundCount += step(
                "replacePublishConditionsIn",
                [&](QString &text) { return QJTemplateEngine::replacePublishConditionsIn(text, editMode, context); },
                [&](QString &text) { return reference.replacePublishConditionsIn(text, editMode, context); });
            roundCount += step(
                "replaceBinaryIntegerExpressionsIn",
                [&](QString &text) { return QJTemplateEngine::replaceBinaryIntegerExpressionsIn(text); },
                [&](QString &text) { return reference.replaceBinaryIntegerExpressionsIn(text); });
            roundCount += step(
                "replaceStringExpressionsIn",
                [&](QString &text) { return QJTemplateEngine::replaceStringExpressionsIn(text); },
                [&](QString &text) { return reference.replaceStringExpressionsIn(text); });
            // On the engine side, numeric conditionals run through the separate pass class.
            roundCount += step(
                "numeric conditionals",
                [&](QString &text) { return QJNumericConditionalPass::replaceNumericConditionsIn(text); },
                [&](QString &text) { return reference.replaceNumericConditionsIn(text); });
        } while (roundCount != 0);

        // Checked only when the steps all agreed and none was skipped, so this message never hides
        // an earlier one.
        if (result.difference.isEmpty() && !result.skipped) {
            // The loop itself, as one call, ends where the steps did.
            QString looped = afterTokens;
            // replaceConditionalsIn must reach the same text as the steps did; any gap is reported
            // with both texts.
            QJTemplateEngine::replaceConditionalsIn(looped, forPublish, context);
            if (looped != engineText)
                result.difference = QStringLiteral("replaceConditionalsIn: \"%1\" after the steps gave \"%2\"")
                                        .arg(looped, engineText);
        }
        return result;
    }
};
