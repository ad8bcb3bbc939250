/*
 * Tests QJIndexSet, a set of unsigned 64-bit numbers kept as runs of start and length, from which
 * the lowest free number can be drawn. A table of cases reserves numbers in a given order, draws
 * several, and checks both the numbers drawn and the resulting runs. Other tests cover range
 * membership and the top of the number range. There, a run ending at 2^64 must not wrap to 0, and
 * runs must not merge when the merged length would not fit in 64 bits.
 */
#include "nodes/QJIndexSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// The largest index, 2^64 - 1.
constexpr quint64 kTop = std::numeric_limits<quint64>::max();

struct AllocationCase
{
    const char *name;
    std::vector<quint64> reserved;   // addIndex, in order
    int draws;                       // nextFreeIndex calls after that
    std::vector<quint64> drawn;      // what they answer
    // Expected runs in ascending order, each as {start, length}.
    std::vector<QJRange> finalRuns;
};

// Gives gtest the case name to print instead of raw bytes.
void PrintTo(const AllocationCase &c, std::ostream *out)
{
    *out << c.name;
}

class QJIndexSetAllocation : public testing::TestWithParam<AllocationCase>
{
};

TEST_P(QJIndexSetAllocation, DrawsLowestFreeNumbersAndKeepsRunsMerged)
{
    const AllocationCase &c = GetParam();
    QJIndexSet set = QJIndexSet::indexSet();
    for (const quint64 index : c.reserved)
        set.addIndex(index);
    std::vector<quint64> drawn;
    for (int i = 0; i < c.draws; ++i)
        drawn.push_back(set.nextFreeIndex().value());
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(std::vector<QJRange>(set.ranges().begin(), set.ranges().end()), c.finalRuns);
}

// For example, in aroundReserved 5 and 7 are reserved, so seven draws answer 0 to 4, then 6, then
// 8, and everything merges into the single run {0, 9}. The lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, QJIndexSetAllocation,
    testing::Values(
        AllocationCase{"fresh", {}, 3, {0, 1, 2}, {{0, 3}}},
        AllocationCase{"aroundReserved", {5, 7}, 7, {0, 1, 2, 3, 4, 6, 8}, {{0, 9}}},
        AllocationCase{"reservedTwice", {4, 4}, 0, {}, {{4, 1}}},
        AllocationCase{"bridgesGap", {0, 1, 2, 4, 3}, 1, {5}, {{0, 6}}},
        AllocationCase{"growsDownward", {9, 8}, 1, {0}, {{0, 1}, {8, 2}}},
        AllocationCase{"unorderedReservations", {20, 3, 10}, 2, {0, 1}, {{0, 2}, {3, 1}, {10, 1}, {20, 1}}}),
    [](const testing::TestParamInfo<AllocationCase> &row) { return std::string(row.param.name); });

TEST(QJIndexSet, RangeContainsItsNumbersOnly)
{
    // An empty range contains nothing, not even 0.
    EXPECT_FALSE(QJRange::range().contains(0));
    // {3, 2} holds exactly 3 and 4.
    const QJRange run{3, 2};
    EXPECT_FALSE(run.contains(2));
    EXPECT_TRUE(run.contains(3));
    EXPECT_TRUE(run.contains(4));
    EXPECT_FALSE(run.contains(5));
    EXPECT_EQ(QJRange::rangeWithIndex(7), (QJRange{7, 1}));
}

TEST(QJIndexSet, TopOfTheRangeNeverWraps)
{
    QJIndexSet set;
    // kTop and kTop - 1 merge into {kTop - 1, 2}, whose end is 2^64; 0 stays free.
    set.addIndex(kTop);
    set.addIndex(kTop - 1);
    EXPECT_EQ(set.ranges(), (QList<QJRange>{{kTop - 1, 2}}));
    EXPECT_TRUE(set.containsIndex(kTop));
    EXPECT_FALSE(set.containsIndex(0)) << "a run ending at 2^64 must not wrap round to 0";
    EXPECT_EQ(set.nextFreeIndex(), 0u);

    // A run covering everything below the top and the top itself stay two runs:
    // one run of 2^64 numbers has no length.
    QJIndexSet full;
    // {0, kTop} covers 0 to kTop - 1, so adding kTop - 1 changes nothing.
    full.addRange({0, kTop});
    full.addIndex(kTop - 1);
    EXPECT_EQ(full.ranges().size(), 1);
    EXPECT_EQ(full.nextFreeIndex(), kTop);
    EXPECT_EQ(full.ranges(), (QList<QJRange>{{0, kTop}, {kTop, 1}}));
    EXPECT_EQ(full.nextFreeIndex(), std::nullopt);
    // kTop is already in the set, so the run count stays at two.
    full.addIndex(kTop);
    EXPECT_EQ(full.ranges().size(), 2);
}

TEST(QJIndexSet, GrowingRunsAtTheEdgesDoNotOverflow)
{
    QJIndexSet set;
    // This run covers 1 to kTop.
    set.addRange({1, kTop}); // 1 .. 2^64 - 1
    set.addIndex(0);         // may not grow the run downward: its length would overflow
    EXPECT_TRUE(set.containsIndex(0));
    EXPECT_TRUE(set.containsIndex(kTop));
    // 0 therefore stays a run of its own in front.
    EXPECT_EQ(set.ranges(), (QList<QJRange>{{0, 1}, {1, kTop}}));
}

} // namespace
