#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

// Prints a measured figure beside its budget once a benchmark has run, so that a
// run's output says plainly whether each target holds.
inline void QJReportBudget(const char *what, double measuredMilliseconds, double budgetMilliseconds)
{
    std::printf("%-60s %10.3f ms   budget %8.3f ms   %s\n", what, measuredMilliseconds, budgetMilliseconds,
                measuredMilliseconds <= budgetMilliseconds ? "ok" : "OVER BUDGET");
}
