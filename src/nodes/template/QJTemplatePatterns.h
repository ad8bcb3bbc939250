#pragma once

#include <unicode/regex.h>

#include <memory>

// The template language's regular expressions, exactly as the system stores them,
// each compiled once (a function-local static; a pattern is shared by threads, a
// matcher never is). The anchored forms are the mode conditional patterns without
// their look-ahead "(?!.*%\[if)", for an attempt at one candidate whose look-ahead
// the caller checks itself (QJNumericConditionalReader reads the numeric one).
class QJTemplatePatterns
{
public:
    enum class Condition { Edit, Preview, Publish };

    static const icu::RegexPattern &smartInfo();
    static const icu::RegexPattern &stringExpression();
    static const icu::RegexPattern &integerExpression();
    static const icu::RegexPattern &modeConditional(Condition condition, bool negated);
    static const icu::RegexPattern &numericConditional();

    static const icu::RegexPattern &anchoredModeConditional(Condition condition, bool negated);

    // Compiles a pattern text that is a constant of the program: a text that does
    // not compile is a fault of the build, and stops the program.
    static std::unique_ptr<icu::RegexPattern> compileConstant(const icu::UnicodeString &text, uint32_t flags);
};
