#pragma once

#include <QString>

// The host's text escapers. Each makes one pass over the text and keeps the
// difference between null and empty: a null text answers null.
namespace RMString {

// For text placed between single quotes in PHP: "\" becomes "\\" and "'"
// becomes "\'"; nothing else changes, so the text can neither close the
// string nor swallow its closing quote.
QString stringEscapedForInclusionInSingleQuotedPHPString(const QString &text);

// For element text in HTML: "&", "<" and ">" become entities.
QString stringEscapedForHTMLElementText(const QString &text);

// For an attribute value in either kind of quotes: the element-text rules,
// plus '"' as "&quot;" and "'" as "&#39;".
QString stringEscapedForHTMLAttribute(const QString &text);

// For element text in XML: the HTML element-text rules, and every character
// XML 1.0 forbids (controls other than tab, line feed and carriage return,
// lone surrogates, U+FFFE and U+FFFF) is dropped.
QString stringEscapedForXMLElementText(const QString &text);

// For one file-name component: "/", "\", ":", control characters and lone
// surrogates become "_", a leading "." becomes "_" (so the answer is never
// "." or ".." nor a hidden file), and the result is cut to at most 255 UTF-8
// bytes without splitting a character. An empty text stays empty: making a
// name out of nothing is the caller's decision.
QString stringEscapedForFilename(const QString &text);

// The text without a trailing suffix (exact case); unchanged when it does not
// end with it or the suffix is empty.
QString stringByRemovingSuffix(const QString &text, const QString &suffix);

} // namespace RMString
