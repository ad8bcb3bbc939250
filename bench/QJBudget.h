#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Prints a measured figure beside its budget once a benchmark has run, so that a
// run's output says plainly whether each target holds.
inline void QJReportBudget(const char *what, double measuredMilliseconds, double budgetMilliseconds)
{
    std::printf("%-60s %10.3f ms   budget %8.3f ms   %s\n", what, measuredMilliseconds, budgetMilliseconds,
                measuredMilliseconds <= budgetMilliseconds ? "ok" : "OVER BUDGET");
}

// The middle sample (the mean of the two middle ones for an even count): one
// slow moment of a shared machine does not move it.
inline double QJMedian(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}
