#pragma once
// The cores this process may run on: those of its CPU affinity mask (taskset, a
// container's cpuset), which std::thread::hardware_concurrency does not look at. Work
// split over more threads than that only takes turns on the same cores.

#include <sched.h>

#include <algorithm>
#include <thread>

namespace vistrel {

inline unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace vistrel
