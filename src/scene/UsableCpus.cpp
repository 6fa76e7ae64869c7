/*
 * Works out how many threads can really run at once: the CPUs in the affinity mask, lowered by any
 * cgroup limit on CPU time. ReadUsableCpus finds the process's cgroup paths, turns the limit files
 * under them into a number of CPUs, and lets LimitCpus combine the two. A file that is absent or
 * does not parse counts as no limit, so the result is still at least 1.
 */
#include "scene/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace vistrel {
namespace {

std::string ReadSmallFile(const std::string& path) {
    // Read to the end of the stream instead of by file size, since files under /proc report a size
    // of 0.
    std::ifstream in(path);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

std::optional<long long> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "max", "12x", an empty text and a value too large for
    // long long all give nullopt.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

unsigned AffinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    // Reached when the call fails, as it does if the kernel's mask is larger than cpu_set_t.
    // hardware_concurrency may return 0 for unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

// An absent value means unlimited, so the other one wins; two absent values stay absent.
std::optional<double> Smaller(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The tightest cpu.max from the process's cgroup up to the root: a parent's limit binds
// its children too.
std::optional<double> CgroupV2Quota(std::string_view path) {
    std::optional<double> tightest;
    std::string folder(path);
    for (;;) {
        tightest = Smaller(tightest, CpusFromCpuMax(ReadSmallFile("/sys/fs/cgroup" + folder + "/cpu.max")));
        if (folder.empty() || folder == "/") break;
        // For "/a/b" the loop reads the limits of "/a/b", "/a" and then "", the root, where it
        // stops.
        folder.erase(folder.rfind('/'));
    }
    return tightest;
}

std::optional<double> CgroupV1Quota(std::string_view path) {
    for (const char* mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
        const std::string folder = std::string(mount) + std::string(path);
        const std::string quota = ReadSmallFile(folder + "/cpu.cfs_quota_us");
        // The first mount with a readable quota decides, even when that quota says there is no
        // limit.
        if (!quota.empty()) return CpusFromCfsQuota(quota, ReadSmallFile(folder + "/cpu.cfs_period_us"));
    }
    return std::nullopt;
}

} // namespace

std::optional<double> CpusFromCpuMax(std::string_view cpuMax) {
    cpuMax = Trimmed(cpuMax);
    const size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<long long> quota = ParseInteger(cpuMax.substr(0, space));
    const std::optional<long long> period = ParseInteger(cpuMax.substr(space + 1));
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt; // "max": no limit
    // "150000 100000" gives 1.5 CPUs.
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<double> CpusFromCfsQuota(std::string_view quotaText, std::string_view periodText) {
    const std::optional<long long> quota = ParseInteger(quotaText);
    const std::optional<long long> period = ParseInteger(periodText);
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt; // -1: no limit
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

unsigned LimitCpus(unsigned affinityCpus, std::optional<double> quotaCpus) {
    unsigned cpus = std::max(affinityCpus, 1u);
    if (quotaCpus && *quotaCpus > 0.0) {
        // The small subtraction keeps a quotient a hair above 2 from rounding up to 3.
        const double allowed = std::ceil(*quotaCpus - 1e-9); // 1.5 CPUs of time: two threads run
        // Compared as doubles, so a huge quota is never cast to unsigned. With 8 CPUs, a quota of
        // 1.5 gives 2 and one of 0.5 gives 1.
        if (allowed < static_cast<double>(cpus)) cpus = static_cast<unsigned>(std::max(allowed, 1.0));
    }
    return cpus;
}

// The result points into `text`, which must outlive it. An empty controller asks for the v2 entry,
// such as "0::/a".
std::optional<std::string_view> CgroupPathOf(std::string_view text, std::string_view controller) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // "ID:CONTROLLERS:PATH"
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (controller.empty()) {
            if (line.substr(0, first) == "0" && controllers.empty()) return path;
            continue;
        }
        for (std::string_view rest = controllers; !rest.empty();) {
            const size_t comma = rest.find(',');
            // Whole names are compared, so "cpu" matches in "cpu,cpuacct" but not in "cpuacct"
            // alone.
            if (rest.substr(0, comma) == controller) return path;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return std::nullopt;
}

unsigned ReadUsableCpus() {
    const std::string cgroups = ReadSmallFile("/proc/self/cgroup");
    std::optional<double> quota;
    if (const auto v2 = CgroupPathOf(cgroups, "")) quota = CgroupV2Quota(*v2);
    // Both hierarchies can be mounted together, so the tighter limit counts.
    if (const auto v1 = CgroupPathOf(cgroups, "cpu")) quota = Smaller(quota, CgroupV1Quota(*v1));
    return LimitCpus(AffinityCpus(), quota);
}

} // namespace vistrel
