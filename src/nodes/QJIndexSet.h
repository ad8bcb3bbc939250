#pragma once

#include "nodes/QJRange.h"

#include <QList>

#include <optional>

// A set of unsigned integers stored as ordered runs. After every change the runs
// are ordered by location and no run ends exactly where the next begins.
// Not locked: the node number allocator guards its one instance itself.
class QJIndexSet
{
public:
    static QJIndexSet indexSet() { return {}; }

    const QList<QJRange> &ranges() const { return m_ranges; }
    bool containsIndex(quint64 index) const;

    // Answers the lowest number not in the set and adds it. None only when every
    // number up to the top of the 64-bit range is taken: the set never wraps.
    std::optional<quint64> nextFreeIndex();
    // Reserves one number; nothing when it is already in the set.
    void addIndex(quint64 index);
    void addRange(QJRange range);

private:
    void consolidateRanges();

    QList<QJRange> m_ranges;
};
