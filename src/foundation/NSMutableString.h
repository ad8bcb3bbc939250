#pragma once

#include <QString>

// Counted replace-alls over template text. Both are literal (no pattern syntax),
// scan left to right, never rescan inserted text, and answer the number of
// replacements; an empty target replaces nothing and answers 0.
namespace NSMutableString {

// Exact-case replace-all (the host's replaceOccurrencesOfString:withString:).
int replaceOccurrencesOfString(QString &text, const QString &target, const QString &replacement);

// The case-insensitive counterpart used by the template passes.
int replace(QString &text, const QString &target, const QString &replacement);

} // namespace NSMutableString
