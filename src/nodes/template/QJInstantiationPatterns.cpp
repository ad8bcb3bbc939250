#include "QJInstantiationPatterns.h"

#include "foundation/QJIcuString.h"
#include "nodes/template/QJTemplatePatterns.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace {

// The format's "%%" stand for single "%": the pattern is put together from its
// two halves around the kind, never through a printf-style formatter.
const char16_t kPlaceholderHead[] = u"%";
const char16_t kPlaceholderTail[] = uR"re(((="([^"]*)")|( *-([^"=]*)=(([0-9]+)|("([^"]*)"))))*%)re";
const char16_t kNamedArgument[] = uR"re(-([^"=]*)=(([0-9]+)|("([^"]*)")))re";
const char16_t kRepeat[] =
    uR"re(%\[\s*repeat\s([^\]]*)\s*\]%(?!.*%\[\s*repeat)(.*?)%\[\s*endrepeat\s*\]%)re";
const char16_t kRepeatLookAhead[] = uR"re((?!.*%\[\s*repeat))re";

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
    static const std::vector<PatternPointer> patterns = [] {
        std::vector<PatternPointer> compiled;
        for (const QString &each : placeholderKinds())
            compiled.push_back(QJTemplatePatterns::compileConstant(QJIcuString::toIcu(placeholderPatternText(each)), 0));
        return compiled;
    }();
    const qsizetype index = placeholderKinds().indexOf(kind);
    return index < 0 ? nullptr : patterns.at(size_t(index)).get();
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

const icu::RegexPattern &QJInstantiationPatterns::anchoredRepeat()
{
    static const PatternPointer pattern = [] {
        icu::UnicodeString anchored(kRepeat);
        anchored.findAndReplace(icu::UnicodeString(kRepeatLookAhead), icu::UnicodeString());
        return QJTemplatePatterns::compileConstant(anchored, UREGEX_DOTALL);
    }();
    return *pattern;
}
