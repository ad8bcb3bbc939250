#include "QJLiteralSearch.h"

#include <algorithm>

namespace {

// Whether the needle starts at at, compared in place: the needles are a few
// units long, shorter than a call to a general comparison.
bool startsAt(const char16_t *at, QStringView needle)
{
    const char16_t *units = needle.utf16();
    return *at == units[0] && std::equal(units + 1, units + needle.size(), at + 1);
}

} // namespace

qsizetype QJLiteralSearch::indexOf(QStringView text, QStringView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    const qsizetype lastStart = text.size() - needle.size();
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    const char16_t *data = text.utf16();
    for (qsizetype i = from; i <= lastStart; ++i) {
        if (startsAt(data + i, needle))
            return i;
    }
    return -1;
}

qsizetype QJLiteralSearch::lastIndexOf(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype lastStart = text.size() - needle.size();
    if (from > lastStart)
        from = lastStart;
    if (from < 0)
        return -1;
    if (needle.isEmpty())
        return from;
    const char16_t *data = text.utf16();
    for (qsizetype i = from; i >= 0; --i) {
        if (startsAt(data + i, needle))
            return i;
    }
    return -1;
}
