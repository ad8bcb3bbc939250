/*
 * Holds the template language's regular-expression texts and compiles each once into a
 * function-local static on first use. The six mode conditional patterns sit in arrays indexed by
 * modeIndex from the condition and its negation. The anchored variants are built by deleting the
 * look-ahead text from the same mode patterns before compiling them. Every compilation goes
 * through compileConstant, so a pattern that fails to compile stops the program.
 */
#include "QJTemplatePatterns.h"

#include <QtGlobal>

#include <memory>

namespace {

// Raw strings with a delimiter of their own: several patterns hold ')"'.
const char16_t kSmartInfo[] = uR"re(%((id)=([a-zA-Z0-9_\-]*)( *([+-\\*]) *([0-9.a-zA-Z_]*))*)%)re";
const char16_t kStringExpression[] = uR"re(%\( *"([^"]*)" *([\!=][=]) *"([^"]*)" *\)%)re";
// Compiled case-insensitive (see integerExpression), so "true", "TRUE" and "True" all match either
// side.
const char16_t kIntegerExpression[] =
    uR"re(%\( *(\!*) *(-*[0-9]*|true|false) *([\=\!\+\-\<\>\*\&\|]+?) *(-*[0-9]*|True|False) *\)%)re";
// Under UREGEX_DOTALL "." also crosses line ends, so the look-ahead accepts an opening only when
// no "%[if" follows anywhere in the rest of the text: the last opening is matched first. The lazy
// body stops at the first "%[endif]%" after it.
const char16_t kEdit[] = uR"re(%\[if\s*edit\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotEdit[] = uR"re(%\[if\s*\!edit\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kPreview[] = uR"re(%\[if\s*preview\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotPreview[] = uR"re(%\[if\s*\!preview\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kPublish[] = uR"re(%\[if\s*publish\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotPublish[] = uR"re(%\[if\s*\!publish\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
// Groups: 1 the "!", 2 the number or truth word, 3 the body before any else, 4 the whole else
// part, 5 the else body.
const char16_t kNumeric[] =
    uR"re(%\[if\s*([!]?)\s*([0-9]+|False|True)\s*\]%(?!.*%\[if)(.*?)(%\[else\]%(.*?))??%\[endif\]%)re";
// Must equal, character for character, the look-ahead inside each mode pattern; otherwise
// findAndReplace removes nothing and the anchored forms keep it.
const char16_t kLookAhead[] = uR"re((?!.*%\[if))re";

using PatternPointer = std::unique_ptr<icu::RegexPattern>;

icu::UnicodeString withoutLookAhead(const char16_t *text)
{
    icu::UnicodeString anchored(text);
    anchored.findAndReplace(icu::UnicodeString(kLookAhead), icu::UnicodeString());
    return anchored;
}

int modeIndex(QJTemplatePatterns::Condition condition, bool negated)
{
    // Edit, Preview, Publish are 0, 1, 2 in the enum's order; for example Preview negated gives 1
    // * 2 + 1 = 3, the kNotPreview slot. The array initializers must follow this layout.
    return int(condition) * 2 + (negated ? 1 : 0);
}

} // namespace

const icu::RegexPattern &QJTemplatePatterns::smartInfo()
{
    // A function-local static is initialized once, and C++ makes that initialization thread-safe.
    static const PatternPointer pattern = compileConstant(kSmartInfo, 0);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::stringExpression()
{
    static const PatternPointer pattern = compileConstant(kStringExpression, 0);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::integerExpression()
{
    static const PatternPointer pattern = compileConstant(kIntegerExpression, UREGEX_CASE_INSENSITIVE);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::modeConditional(Condition condition, bool negated)
{
    // All six are compiled on the first call for any condition, in modeIndex order.
    static const PatternPointer patterns[] = {
        compileConstant(kEdit, UREGEX_DOTALL),    compileConstant(kNotEdit, UREGEX_DOTALL),
        compileConstant(kPreview, UREGEX_DOTALL), compileConstant(kNotPreview, UREGEX_DOTALL),
        compileConstant(kPublish, UREGEX_DOTALL), compileConstant(kNotPublish, UREGEX_DOTALL),
    };
    return *patterns[modeIndex(condition, negated)];
}

const icu::RegexPattern &QJTemplatePatterns::numericConditional()
{
    static const PatternPointer pattern = compileConstant(kNumeric, UREGEX_DOTALL);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::anchoredModeConditional(Condition condition, bool negated)
{
    static const PatternPointer patterns[] = {
        compileConstant(withoutLookAhead(kEdit), UREGEX_DOTALL),    compileConstant(withoutLookAhead(kNotEdit), UREGEX_DOTALL),
        compileConstant(withoutLookAhead(kPreview), UREGEX_DOTALL), compileConstant(withoutLookAhead(kNotPreview), UREGEX_DOTALL),
        compileConstant(withoutLookAhead(kPublish), UREGEX_DOTALL), compileConstant(withoutLookAhead(kNotPublish), UREGEX_DOTALL),
    };
    return *patterns[modeIndex(condition, negated)];
}

std::unique_ptr<icu::RegexPattern> QJTemplatePatterns::compileConstant(const icu::UnicodeString &text, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(text, flags, parseError, status));
    // qFatal ends the program, so callers never receive a null pattern.
    if (U_FAILURE(status) || !pattern)
        qFatal("template pattern does not compile: %s", u_errorName(status));
    return pattern;
}
