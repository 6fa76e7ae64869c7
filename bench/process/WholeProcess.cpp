/*
 * Starts commands as child processes, measures wall time and peak memory, and reduces repeated
 * measurements to minimum, median and maximum. RunInterleaved fills each side's list of runs
 * through RunProcess; PrintComparison then reads those lists through Field and SpreadOf, so
 * measuring has to come before printing. Negative seconds are the failure signal between the two
 * halves: RunInterleaved stops on them and does not store that run.
 */
#include "WholeProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel::bench {

ProcessRun RunProcess(const std::vector<std::string>& argv, int oneCore) {
    // execvp wants a null-terminated array of mutable pointers. They point into the strings of
    // argv, which outlive the call.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // Pinning happens after the fork, so the calling process keeps its own set of cores, while
        // the child's setting survives execvp.
        if (oneCore >= 0) {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            CPU_SET(oneCore, &cores);
            sched_setaffinity(0, sizeof cores, &cores); // inherited by every thread it starts
        }
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the stdio flush, which would write out the
        // parent's buffered text a second time; the parent sees 127 as a failed run.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. A total over all children would carry the largest
    // peak of earlier runs into later ones.
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200 MB.
    return {seconds, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5; sorted 1, 2, 3 gives the middle value 2.
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

bool RunInterleaved(std::vector<Side>& sides, int rounds, int oneCore) {
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < sides.size(); ++k) {
            // With three sides, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0,
            // 1, so no side keeps the first place.
            Side& side = sides[(k + static_cast<size_t>(round)) % sides.size()];
            const ProcessRun run = RunProcess(side.argv, oneCore);
            if (run.seconds < 0) {
                std::string command;
                for (const std::string& arg : side.argv) command += (command.empty() ? "" : " ") + arg;
                std::fprintf(stderr, "failed: %s\n", command.c_str());
                return false;
            }
            side.runs.push_back(run);
        }
    }
    return true;
}

namespace {

std::vector<double> Field(const Side& side, double ProcessRun::*field) {
    std::vector<double> values;
    for (const ProcessRun& run : side.runs) values.push_back(run.*field);
    return values;
}

} // namespace

void PrintComparison(const std::string& what, const std::vector<Side>& sides) {
    std::printf("%s (%zu interleaved runs each)\n", what.c_str(), sides.empty() ? size_t{0} : sides.front().runs.size());
    for (const Side& side : sides) {
        const Spread time = SpreadOf(Field(side, &ProcessRun::seconds));
        const Spread memory = SpreadOf(Field(side, &ProcessRun::peakMB));
        std::printf("  %-28s %8.1f / %8.1f / %8.1f ms (min / median / max), peak %.0f MB\n", side.name.c_str(),
                    time.min * 1e3, time.median * 1e3, time.max * 1e3, memory.median);
    }
    if (sides.size() < 2) return;
    // The first side is the numerator: a median of 200 ms against 100 ms prints 2.00. The min and
    // max ratios divide the two minima and the two maxima, not paired runs.
    const Spread firstTime = SpreadOf(Field(sides.front(), &ProcessRun::seconds));
    const Spread firstMemory = SpreadOf(Field(sides.front(), &ProcessRun::peakMB));
    for (size_t k = 1; k < sides.size(); ++k) {
        const Spread time = SpreadOf(Field(sides[k], &ProcessRun::seconds));
        const Spread memory = SpreadOf(Field(sides[k], &ProcessRun::peakMB));
        std::printf("  %s / %s: time %.2f (min %.2f, max %.2f), peak memory %.2f\n", sides.front().name.c_str(),
                    sides[k].name.c_str(), firstTime.median / time.median, firstTime.min / time.min,
                    firstTime.max / time.max, firstMemory.median / memory.median);
    }
}

bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

} // namespace vistrel::bench
