#pragma once

#include "QJBenchResources.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

// Every benchmark with a budget checks, before it measures anything, that it
// runs as a user's program does.
inline const bool qjBenchSetUpChecked = QJCheckBenchSetUp();

// The figure of a benchmark that stopped with an error: it measured nothing.
inline constexpr double QJNotMeasured = std::numeric_limits<double>::quiet_NaN();

// The figure a benchmark measured, or QJNotMeasured when it stopped with an
// error (what it measured before that is no answer either).
inline double QJFigure(const benchmark::State &state, double measuredMilliseconds)
{
    return state.error_occurred() ? QJNotMeasured : measuredMilliseconds;
}

// Prints a measured figure beside its budget once a benchmark has run, so that a
// run's output says plainly whether each target holds. False when the figure was
// not measured, which a run reports as a failure rather than as within budget.
inline bool QJReportBudget(const char *what, double measuredMilliseconds, double budgetMilliseconds)
{
    if (std::isnan(measuredMilliseconds)) {
        std::printf("%-60s %13s   budget %8.3f ms   not measured\n", what, "-", budgetMilliseconds);
        return false;
    }
    std::printf("%-60s %10.3f ms   budget %8.3f ms   %s\n", what, measuredMilliseconds, budgetMilliseconds,
                measuredMilliseconds <= budgetMilliseconds ? "ok" : "OVER BUDGET");
    return true;
}

// The middle sample (the mean of the two middle ones for an even count): one
// slow moment of a shared machine does not move it.
inline double QJMedian(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// Budgets hold for one core: keeps the whole run on the core it starts on, so
// Qt does not spread scaling and conversions over a pool of threads.
inline void QJPinToOneCore()
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}
