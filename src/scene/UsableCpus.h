#pragma once
// How many CPUs this process may actually use. std::thread::hardware_concurrency()
// counts the machine's CPUs, whatever the process was given: pinned to one core with
// taskset, or limited to two CPUs' worth of time by a container's cgroup quota, it still
// says fifteen, and a pool sized from it starts threads that only take turns.

#include <optional>
#include <string_view>

namespace vistrel {

// The CPUs in the affinity mask (sched_getaffinity), lowered to the cgroup CPU quota
// (cgroup v2 cpu.max along the process's cgroup and its parents, or cgroup v1
// cpu.cfs_quota_us / cpu.cfs_period_us) rounded up; at least 1. Reads the system each
// call.
unsigned ReadUsableCpus();

// The pieces of ReadUsableCpus, apart so they can be tried on given texts.
// A cgroup v2 cpu.max ("QUOTA PERIOD" or "max PERIOD"): the CPUs' worth of time it
// allows, or nullopt for no limit or text that is not a limit.
std::optional<double> CpusFromCpuMax(std::string_view cpuMax);
// cgroup v1 quota and period in microseconds (a quota of -1: no limit).
std::optional<double> CpusFromCfsQuota(std::string_view quota, std::string_view period);
// The affinity count lowered to a quota, rounded up; at least 1.
unsigned LimitCpus(unsigned affinityCpus, std::optional<double> quotaCpus);
// The cgroup path of this process from /proc/self/cgroup's text: the v2 line "0::PATH"
// when `controller` is empty, else the v1 line whose controller list holds it.
std::optional<std::string_view> CgroupPathOf(std::string_view procSelfCgroup, std::string_view controller);

} // namespace vistrel
