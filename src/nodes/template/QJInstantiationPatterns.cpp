#include "QJInstantiationPatterns.h"

#include "foundation/QJIcuString.h"
#include "nodes/template/QJTemplatePatterns.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <mutex>

namespace {

// The format's "%%" stand for single "%": the pattern is put together from its
// two halves around the kind, never through a printf-style formatter.
const char16_t kPlaceholderHead[] = u"%";
const char16_t kPlaceholderTail[] = uR"re(((="([^"]*)")|( *-([^"=]*)=(([0-9]+)|("([^"]*)"))))*%)re";
const char16_t kNamedArgument[] = uR"re(-([^"=]*)=(([0-9]+)|("([^"]*)")))re";
const char16_t kRepeat[] =
    uR"re(%\[\s*repeat\s([^\]]*)\s*\]%(?!.*%\[\s*repeat)(.*?)%\[\s*endrepeat\s*\]%)re";

using PatternPointer = std::unique_ptr<icu::RegexPattern>;

} // namespace

const QStringList &QJInstantiationPatterns::placeholderKinds()
{
    static const QStringList kinds = {QStringLiteral("html"),  QStringLiteral("image"), QStringLiteral("text"),
                                      QStringLiteral("slice"), QStringLiteral("cloud"), QStringLiteral("cloudImage")};
    return kinds;
}

QString QJInstantiationPatterns::placeholderPatternText(const QString &kind)
{
    return QString::fromUtf16(kPlaceholderHead) + kind + QString::fromUtf16(kPlaceholderTail);
}

const icu::RegexPattern *QJInstantiationPatterns::placeholder(const QString &kind)
{
    // Each kind's pattern is compiled the first time a text holds that kind: a
    // compile costs as much as publishing a few hundred blocks, and a page uses
    // one or two of the six kinds, often none.
    static constexpr std::size_t kindCount = 6;
    static std::array<std::once_flag, kindCount> compiled;
    static std::array<PatternPointer, kindCount> patterns;
    const qsizetype index = placeholderKinds().indexOf(kind);
    if (index < 0)
        return nullptr;
    const auto slot = std::size_t(index);
    std::call_once(compiled[slot], [&] {
        patterns[slot] = QJTemplatePatterns::compileConstant(QJIcuString::toIcu(placeholderPatternText(kind)), 0);
    });
    return patterns[slot].get();
}

const icu::RegexPattern &QJInstantiationPatterns::namedArgument()
{
    static const PatternPointer pattern = QJTemplatePatterns::compileConstant(kNamedArgument, 0);
    return *pattern;
}

const icu::RegexPattern &QJInstantiationPatterns::repeat()
{
    static const PatternPointer pattern = QJTemplatePatterns::compileConstant(kRepeat, UREGEX_DOTALL);
    return *pattern;
}
