#pragma once

#include <QString>
#include <QStringList>

#include <unicode/regex.h>

// The patterns of template instantiation, exactly as the system stores them, each
// compiled once: the six placeholder patterns, the named-argument pattern and the
// repeat pattern (with its anchored form, the stored pattern without the
// look-ahead "(?!.*%\[\s*repeat)", for an attempt whose look-ahead the caller
// checks itself).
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
    static const icu::RegexPattern &anchoredRepeat();
};
