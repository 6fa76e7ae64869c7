#pragma once
// Whole programs timed against whole programs: each run is a fresh process, timed from
// before its start to its exit, with its peak resident memory; the sides of a
// comparison take turns, so a slower or busier stretch of a shared machine falls on
// both alike.

#include <string>
#include <vector>

namespace vistrel::bench {

struct ProcessRun {
    double seconds = -1; // < 0: it could not start or did not exit with status 0
    double peakMB = 0;   // maximum resident set size
};

// Runs argv[0] (searched on PATH) with its arguments, its output thrown away; with
// `oneCore` >= 0 the program and every thread it starts run on that core only.
ProcessRun RunProcess(const std::vector<std::string>& argv, int oneCore = -1);

struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);

struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::vector<ProcessRun> runs;
};

// `rounds` rounds, each running every side once, in an order that rotates from round
// to round. False (with the failing command on stderr) when a run fails.
bool RunInterleaved(std::vector<Side>& sides, int rounds, int oneCore = -1);

// "name: min / median / max ms, peak MB" for each side, then each later side's median
// time and peak memory over the first side's.
void PrintComparison(const std::string& what, const std::vector<Side>& sides);

bool HaveProgram(const std::string& name);

} // namespace vistrel::bench
