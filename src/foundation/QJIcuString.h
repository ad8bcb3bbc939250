#pragma once

#include <QString>

#include <unicode/unistr.h>

// Text between Qt and ICU. Both hold UTF-16, so the units are copied as they
// are: lengths, ranges and lone surrogates stay the same on either side.
namespace QJIcuString {

inline icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace QJIcuString
