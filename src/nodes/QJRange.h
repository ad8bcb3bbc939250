#pragma once

#include <QtGlobal>

// One run of consecutive node numbers. A run may reach the very top of the
// 64-bit range, so its end (location + length) is never computed: tests
// subtract instead, which cannot wrap.
struct QJRange
{
    quint64 location = 0;
    quint64 length = 0;

    static QJRange range() { return {}; }
    static QJRange rangeWithIndex(quint64 index) { return {index, 1}; }

    bool contains(quint64 index) const { return index >= location && index - location < length; }
    // True when `next` starts exactly where this run ends.
    bool endsAt(quint64 index) const { return index >= location && index - location == length; }

    friend bool operator==(const QJRange &, const QJRange &) = default;
};
