#pragma once

#include <QString>
#include <QStringList>

#include <unicode/regex.h>

// The patterns of template instantiation, exactly as the system stores them, each
// compiled once, when first asked for: the six placeholder patterns, the
// named-argument pattern and the repeat pattern (which QJRepeatSearch reads
// without ICU; the pattern is the reference it is tested against).
class QJInstantiationPatterns
{
public:
    // The placeholder kinds in the order they are always tried: "html", "image",
    // "text", "slice", "cloud", "cloudImage".
    static const QStringList &placeholderKinds();
    // The stored placeholder format with the kind in place of "%@".
    static QString placeholderPatternText(const QString &kind);
    // The compiled pattern of one of the six kinds; none for any other text.
    static const icu::RegexPattern *placeholder(const QString &kind);
    static const icu::RegexPattern &namedArgument();
    static const icu::RegexPattern &repeat();
};
