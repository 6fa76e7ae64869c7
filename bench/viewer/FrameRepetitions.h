#pragma once
// How the frame benchmarks repeat and report: five repetitions of at least half a second
// each, in milliseconds of real time, reported as min / median / max only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vistrel::bench {

inline double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
inline double Most(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

inline void RepeatAsFrames(benchmark::internal::Benchmark* frames) {
    frames->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5)
        ->Repetitions(5)
        ->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Most)
        ->ReportAggregatesOnly(true);
}

} // namespace vistrel::bench
