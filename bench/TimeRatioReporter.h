/*
 * Extends the console reporter with a closing table of ratios. ReportRuns keeps each iteration
 * run's real time in milliseconds, under its benchmark name. After the usual table, Finalize
 * divides each named measurement by its anchor's.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

// The console table, then each benchmark's time per iteration as a multiple of its anchor's
// in the same run.
class TimeRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TimeRatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Only plain iteration runs are kept, not aggregates. Times convert from the run's
            // unit through units-per-second multipliers, so 2,500 µs × 1e3 / 1e6 gives 2.5 ms.
            if (run.run_type == Run::RT_Iteration)
                milliseconds_[run.benchmark_name()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nTime against the anchor of the same run:\n");
        for (const auto& [name, anchor] : pairs_) {
            auto measured = milliseconds_.find(name);
            auto base = milliseconds_.find(anchor);
            // A pair is skipped when either of its benchmarks did not run, for example under a
            // filter.
            if (measured == milliseconds_.end() || base == milliseconds_.end()) continue;
            std::printf("  %-32s %9.2f ms = %6.2f x %-32s %9.2f ms\n", name.c_str(),
                        measured->second, measured->second / base->second, anchor.c_str(),
                        base->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> milliseconds_;
};

}  // namespace Bench
