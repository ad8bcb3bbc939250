#include "QJTemplatePatterns.h"

#include <QtGlobal>

#include <memory>

namespace {

// Raw strings with a delimiter of their own: several patterns hold ')"'.
const char16_t kSmartInfo[] = uR"re(%((id)=([a-zA-Z0-9_\-]*)( *([+-\\*]) *([0-9.a-zA-Z_]*))*)%)re";
const char16_t kStringExpression[] = uR"re(%\( *"([^"]*)" *([\!=][=]) *"([^"]*)" *\)%)re";
const char16_t kIntegerExpression[] =
    uR"re(%\( *(\!*) *(-*[0-9]*|true|false) *([\=\!\+\-\<\>\*\&\|]+?) *(-*[0-9]*|True|False) *\)%)re";
const char16_t kEdit[] = uR"re(%\[if\s*edit\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotEdit[] = uR"re(%\[if\s*\!edit\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kPreview[] = uR"re(%\[if\s*preview\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotPreview[] = uR"re(%\[if\s*\!preview\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kPublish[] = uR"re(%\[if\s*publish\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNotPublish[] = uR"re(%\[if\s*\!publish\]%(?!.*%\[if)(.*?)%\[endif\]%)re";
const char16_t kNumeric[] =
    uR"re(%\[if\s*([!]?)\s*([0-9]+|False|True)\s*\]%(?!.*%\[if)(.*?)(%\[else\]%(.*?))??%\[endif\]%)re";
const char16_t kLookAhead[] = uR"re((?!.*%\[if))re";

using PatternPointer = std::unique_ptr<icu::RegexPattern>;

PatternPointer compile(const icu::UnicodeString &text, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    PatternPointer pattern(icu::RegexPattern::compile(text, flags, parseError, status));
    // The texts are constants of the program: a failure is a fault of the build.
    if (U_FAILURE(status) || !pattern)
        qFatal("template pattern does not compile: %s", u_errorName(status));
    return pattern;
}

icu::UnicodeString withoutLookAhead(const char16_t *text)
{
    icu::UnicodeString anchored(text);
    anchored.findAndReplace(icu::UnicodeString(kLookAhead), icu::UnicodeString());
    return anchored;
}

int modeIndex(QJTemplatePatterns::Condition condition, bool negated)
{
    return int(condition) * 2 + (negated ? 1 : 0);
}

} // namespace

const icu::RegexPattern &QJTemplatePatterns::smartInfo()
{
    static const PatternPointer pattern = compile(kSmartInfo, 0);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::stringExpression()
{
    static const PatternPointer pattern = compile(kStringExpression, 0);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::integerExpression()
{
    static const PatternPointer pattern = compile(kIntegerExpression, UREGEX_CASE_INSENSITIVE);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::modeConditional(Condition condition, bool negated)
{
    static const PatternPointer patterns[] = {
        compile(kEdit, UREGEX_DOTALL),    compile(kNotEdit, UREGEX_DOTALL),
        compile(kPreview, UREGEX_DOTALL), compile(kNotPreview, UREGEX_DOTALL),
        compile(kPublish, UREGEX_DOTALL), compile(kNotPublish, UREGEX_DOTALL),
    };
    return *patterns[modeIndex(condition, negated)];
}

const icu::RegexPattern &QJTemplatePatterns::numericConditional()
{
    static const PatternPointer pattern = compile(kNumeric, UREGEX_DOTALL);
    return *pattern;
}

const icu::RegexPattern &QJTemplatePatterns::anchoredModeConditional(Condition condition, bool negated)
{
    static const PatternPointer patterns[] = {
        compile(withoutLookAhead(kEdit), UREGEX_DOTALL),    compile(withoutLookAhead(kNotEdit), UREGEX_DOTALL),
        compile(withoutLookAhead(kPreview), UREGEX_DOTALL), compile(withoutLookAhead(kNotPreview), UREGEX_DOTALL),
        compile(withoutLookAhead(kPublish), UREGEX_DOTALL), compile(withoutLookAhead(kNotPublish), UREGEX_DOTALL),
    };
    return *patterns[modeIndex(condition, negated)];
}

const icu::RegexPattern &QJTemplatePatterns::anchoredNumericConditional()
{
    static const PatternPointer pattern = compile(withoutLookAhead(kNumeric), UREGEX_DOTALL);
    return *pattern;
}
