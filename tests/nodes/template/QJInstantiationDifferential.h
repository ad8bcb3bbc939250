/*
 * Checks that the scanners and the reference read each generated template alike, first through
 * repeat expansion and then placeholder by placeholder. compare expands repeats on both sides with
 * separate contexts, then compares the expanded texts and the logged writes. It then repeatedly
 * asks both for the first placeholder in the same text and replaces it with "%index%", as
 * instantiation binds it. A reference time-out marks the template skipped instead of reporting a
 * difference, because nothing can be compared.
 */
#pragma once

// Runs the scanners and the plain reading side by side on one template: repeat
// expansion (text and the values written), then placeholder after placeholder
// as instantiation binds them (which one is next, its groups and arguments),
// and names the first difference. Header-only, for the differential test and the
// fuzz target.

#include "QJInstantiationReference.h"
#include "QJRecordingRepeatContext.h"

#include "nodes/template/QJPlaceholderScanner.h"
#include "nodes/template/QJRepeatExpander.h"

#include <QString>

// Outcome of one comparison; a result with an empty difference and skipped false means the two
// sides agreed on everything checked.
struct QJInstantiationComparison
{
    QString difference; // empty when the two agree
    bool skipped = false; // the reference passed its time limit
};

class QJInstantiationDifferential
{
public:
    // Passed to every ICU matcher the reference builds as its time limit; a search that runs past
    // it fails and the comparison is marked skipped.
    static constexpr int32_t referenceTimeLimit = 200;
    // Caps the binding loop, so a template whose replacements keep producing placeholders still
    // ends after 200 rounds.
    static constexpr int maxBindings = 200;

    // Values, definitions and formatted values that the generated counts name.
    static QJRecordingRepeatContext startingContext()
    {
        using namespace Qt::Literals::StringLiterals;
        QJRecordingRepeatContext context;
        // "count" maps to the word "count", so a count of %id=count% becomes the name of the
        // custom value 2 once the token is replaced.
        context.values.values = {{u"two"_s, u"2"_s}, {u"count"_s, u"count"_s}, {u"self"_s, u"%id=self%%id=self%"_s}};
        context.custom = {{u"count"_s, 2}, {u"Count"_s, 1.5}, {u"zero"_s, 0}, {u"neg"_s, -1}, {u"half"_s, 2.5},
                          {u"flag"_s, true}, {u"text"_s, u"3 apples"_s}};
        // Both "missing" entries are definitions, and the reference keeps the last matching
        // default, so a count of "missing" resolves to 3. The plain string is not a map and is
        // passed over.
        context.definitions = {QVariantMap{{u"id"_s, u"zero"_s}, {u"default"_s, 0}},
                               QVariantMap{{u"id"_s, u"missing"_s}, {u"default"_s, u"2"_s}},
                               QVariantMap{{u"id"_s, u"missing"_s}, {u"default"_s, 3}}, u"not a definition"_s};
        return context;
    }

    // Both contexts start alike; each side writes into its own.
    static QJInstantiationComparison compare(const QString &input, QJRecordingRepeatContext engineContext,
                                             QJRecordingRepeatContext referenceContext)
    {
        QJInstantiationComparison result;
        QJInstantiationReference reference(referenceTimeLimit);
        QString engineText = input;
        QString referenceText = input;
        // Both sides get the same text, but each writes only into its own context, so the two
        // write logs can be compared afterwards.
        QJRepeatExpander::replaceRepeats(engineText, engineContext);
        reference.replaceRepeats(referenceText, referenceContext);
        if (reference.gaveUp()) {
            result.skipped = true;
            return result;
        }
        if (engineText != referenceText) {
            result.difference = QStringLiteral("replaceRepeats: engine \"%1\", reference \"%2\"")
                                    .arg(engineText, referenceText);
            return result;
        }
        if (engineContext.writes != referenceContext.writes) {
            result.difference = QStringLiteral("replaceRepeats: the values written differ (%1 and %2 writes)")
                                    .arg(engineContext.writes.size())
                                    .arg(referenceContext.writes.size());
            return result;
        }

        // Every later pass searches engineText, which equals the reference text here, so both
        // sides always read the same string.
        const QStringList &kinds = QJInstantiationPatterns::placeholderKinds();
        for (int index = 0; index < maxBindings; ++index) {
            const auto engine = QJPlaceholderScanner::firstOf(kinds, engineText);
            const auto plain = reference.firstPlaceholder(kinds, engineText);
            if (reference.gaveUp()) {
                result.skipped = true;
                return result;
            }
            // When neither side finds a placeholder, the comparison ends as agreement. When only
            // one side finds one, the result is a difference.
            if (!engine || !plain) {
                if (engine.has_value() != plain.has_value())
                    result.difference = QStringLiteral("placeholder %1: engine %2, reference %3 in \"%4\"")
                                            .arg(index)
                                            .arg(engine ? engine->text : QStringLiteral("none"),
                                                 plain ? plain->groups.at(0) : QStringLiteral("none"), engineText);
                return result;
            }
            const QStringList engineGroups = {engine->text, engine->defaultText, engine->name, engine->digits,
                                              engine->quotedValue};
            // Reference group numbers follow the stored pattern: 0 is the whole placeholder, 3 the
            // default text, 5 the argument name, 7 its digits and 9 its quoted value. This lines
            // them up with the scanner's named fields.
            const QStringList plainGroups = {plain->groups.at(0), plain->groups.at(3), plain->groups.at(5),
                                             plain->groups.at(7), plain->groups.at(9)};
            if (engine->kind != plain->kind || engine->start != plain->start || engine->end != plain->end
                || engineGroups != plainGroups) {
                result.difference = QStringLiteral("placeholder %1: engine %2 \"%3\" at %4, reference %5 \"%6\" at %7")
                                        .arg(index)
                                        .arg(engine->kind, engineGroups.join(u'|'))
                                        .arg(engine->start)
                                        .arg(plain->kind, plainGroups.join(u'|'))
                                        .arg(plain->start);
                return result;
            }
            if (engine->hasNamedArguments()
                && QJPlaceholderScanner::namedArguments(engine->text) != reference.namedArguments(engine->text)) {
                result.difference = QStringLiteral("arguments of \"%1\" differ").arg(engine->text);
                return result;
            }
            // Replacing the bound placeholder with "%index%" follows instantiation, so the next
            // search can find placeholders that only become complete after this one is removed.
            engineText.replace(engine->start, engine->end - engine->start,
                               QLatin1Char('%') + QString::number(index) + QLatin1Char('%'));
        }
        return result;
    }
};
