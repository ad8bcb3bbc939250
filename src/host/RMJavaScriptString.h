#pragma once

#include <QString>

// The host's escaper for text placed between single quotes in JavaScript: the
// single-quoted PHP rules ("\" and "'" escaped), plus line breaks, the Unicode
// line and paragraph separators and "<" written as escapes, so that a value can
// neither end the string with a syntax error nor close its script element
// ("</script>"). A null text answers null.
namespace RMJavaScriptString {

QString stringEscapedForInclusionInSingleQuotedJavaScriptString(const QString &text);

} // namespace RMJavaScriptString
