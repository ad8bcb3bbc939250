#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <chrono>
#include <functional>

// The three benchmarks of a page's archive: writing it, reading it back, and
// both in turn, whose mean milliseconds the caller reports against its budget.
struct QJArchiveRoundTrip
{
    std::function<QByteArray()> write;
    std::function<void(const QByteArray &)> read;
    // Counters or a label for the written page, set after the write benchmark.
    std::function<void(benchmark::State &)> describeWrite;
    double roundTripMilliseconds = 0;

    // Registers BM_WritePage, BM_ReadPage and BM_WriteAndReadPage; the object
    // must outlive the run.
    void registerBenchmarks()
    {
        benchmark::RegisterBenchmark("BM_WritePage", [this](benchmark::State &state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(write());
            describeWrite(state);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ReadPage", [this](benchmark::State &state) {
            const QByteArray bytes = write();
            for (auto _ : state)
                read(bytes);
            state.counters["bytes"] = double(bytes.size());
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WriteAndReadPage", [this](benchmark::State &state) {
            double total = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                read(write());
                total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
            roundTripMilliseconds = total / double(state.iterations());
        })->Unit(benchmark::kMillisecond);
    }
};
