/*
 * Keeps the runs ordered and apart: an addition grows a run that touches the new number or inserts
 * a one-number run by location, and every change ends in consolidateRanges, which merges touching
 * runs.
 */
#include "nodes/QJIndexSet.h"

#include <limits>

namespace {
constexpr quint64 kTop = std::numeric_limits<quint64>::max();
}

bool QJIndexSet::containsIndex(quint64 index) const
{
    for (const QJRange &range : m_ranges) {
        if (range.contains(index))
            return true;
    }
    return false;
}

std::optional<quint64> QJIndexSet::nextFreeIndex()
{
    // Without a run starting at 0, 0 itself is free and becomes a run of its own.
    if (m_ranges.isEmpty() || m_ranges.first().location > 0) {
        addRange(QJRange::rangeWithIndex(0));
        return 0;
    }
    QJRange &first = m_ranges.first();
    // A first run of length kTop covers 0 .. kTop - 1; only kTop itself may be left.
    if (first.length == kTop) {
        if (containsIndex(kTop))
            return std::nullopt;
        addRange(QJRange::rangeWithIndex(kTop));
        return kTop;
    }
    // The first run starts at 0, so its length is the lowest free number: runs 0..3 and 5..6
    // answer 4, and consolidation then joins them into 0..6.
    const quint64 answer = first.length;
    ++first.length;
    consolidateRanges();
    return answer;
}

void QJIndexSet::addIndex(quint64 index)
{
    if (containsIndex(index))
        return;
    for (QJRange &range : m_ranges) {
        // Extends a run that ends just below index; the length test keeps that run's length from
        // overflowing.
        if (index > 0 && range.contains(index - 1) && range.length < kTop) {
            ++range.length;
            consolidateRanges();
            return;
        }
    }
    for (QJRange &range : m_ranges) {
        if (index < kTop && range.contains(index + 1) && range.length < kTop) {
            --range.location;
            ++range.length;
            consolidateRanges();
            return;
        }
    }
    addRange(QJRange::rangeWithIndex(index));
}

void QJIndexSet::addRange(QJRange range)
{
    auto it = m_ranges.begin();
    while (it != m_ranges.end() && it->location <= range.location)
        ++it;
    m_ranges.insert(it, range);
    consolidateRanges();
}

void QJIndexSet::consolidateRanges()
{
    bool joined = true;
    while (joined && m_ranges.size() >= 2) {
        joined = false;
        // Restarts the scan after each merge, since the removal shifts the later runs; a full pass
        // with no merge ends the loop.
        for (qsizetype i = 0; i + 1 < m_ranges.size(); ++i) {
            QJRange &first = m_ranges[i];
            const QJRange &second = m_ranges[i + 1];
            // Two runs that together would cover all 2^64 numbers cannot be one
            // run (its length would not fit); they stay apart.
            if (!first.endsAt(second.location) || second.length > kTop - first.length)
                continue;
            first.length += second.length;
            m_ranges.removeAt(i + 1);
            joined = true;
            break;
        }
    }
}
