// The CPU count the pools are sized from: the affinity mask and the cgroup quota, not
// the machine's CPUs.

#include "refine/RefreshThreads.h"
#include "scene/UsableCpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>

namespace vistrel {
namespace {

TEST(UsableCpus, QuotaTextsGiveTheCpusOfTimeTheyAllow) {
    struct Case { const char* cpuMax; std::optional<double> cpus; };
    // Quota divided by period, as in the cgroup v2 text: "150000 100000" gives 150000 / 100000 =
    // 1.5. No value means no limit, and that covers "max", an empty or unreadable text and a zero
    // on either side, so a zero period is not divided by.
    for (const Case& c : {Case{"max 100000\n", std::nullopt}, Case{"200000 100000\n", 2.0},
                          Case{"150000 100000", 1.5}, Case{"50000 100000\n", 0.5}, Case{"", std::nullopt},
                          Case{"garbage", std::nullopt}, Case{"0 100000", std::nullopt},
                          Case{"100000 0", std::nullopt}}) {
        SCOPED_TRACE(c.cpuMax);
        EXPECT_EQ(CpusFromCpuMax(c.cpuMax), c.cpus);
    }
    // The v1 form holds quota and period in two texts, with -1 as the quota for no limit.
    EXPECT_EQ(CpusFromCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(CpusFromCfsQuota("300000\n", "100000\n"), 3.0);
    EXPECT_EQ(CpusFromCfsQuota("", ""), std::nullopt);
}

TEST(UsableCpus, AQuotaLowersTheAffinityCountRoundedUp) {
    EXPECT_EQ(LimitCpus(15, std::nullopt), 15u);
    EXPECT_EQ(LimitCpus(15, 2.0), 2u);
    // A fraction of a CPU still needs a thread to use it: 1.5 becomes 2 and 0.5 becomes 1.
    EXPECT_EQ(LimitCpus(15, 1.5), 2u);
    EXPECT_EQ(LimitCpus(15, 0.5), 1u);
    EXPECT_EQ(LimitCpus(4, 8.0), 4u); // a quota above the mask gives no more CPUs
    // Even a mask count of 0 gives 1, so the result can size a pool directly.
    EXPECT_EQ(LimitCpus(0, std::nullopt), 1u);
}

TEST(UsableCpus, TheCgroupPathIsFoundForV2AndForAV1Controller) {
    const std::string hybrid = "12:cpu,cpuacct:/docker/abc\n4:memory:/m\n0::/user.slice/session-1.scope\n";
    // The v2 line is the one with an empty controller list, "0::", so an empty name asks for it. A
    // v1 line may list several controllers separated by commas, and each must match as a whole
    // name.
    EXPECT_EQ(CgroupPathOf(hybrid, ""), "/user.slice/session-1.scope");
    EXPECT_EQ(CgroupPathOf(hybrid, "cpu"), "/docker/abc");
    EXPECT_EQ(CgroupPathOf(hybrid, "cpuacct"), "/docker/abc");
    EXPECT_EQ(CgroupPathOf("4:memory:/m\n", "cpu"), std::nullopt);
    EXPECT_EQ(CgroupPathOf("4:memory:/m", ""), std::nullopt);
    EXPECT_EQ(CgroupPathOf("", ""), std::nullopt);
}

// Pinned to one core (as `taskset -c 0` does), the process counts one CPU.
TEST(UsableCpus, AProcessPinnedToOneCoreCountsOne) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = ReadUsableCpus();
    // The mask is put back before the count is checked, so a wrong count does not leave later
    // tests pinned.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(pinned, 1u);
    EXPECT_GE(ReadUsableCpus(), 1u);
    EXPECT_LE(ReadUsableCpus(), static_cast<unsigned>(CPU_COUNT(&saved)));
}

TEST(UsableCpus, TheOverrideWinsUntilReset) {
    SetRefreshThreads(3);
    EXPECT_EQ(RefreshThreads(), 3u);
    // Zero drops the override and returns to the computed count, which is checked only as 1 to 8
    // because it depends on the machine.
    SetRefreshThreads(0);
    EXPECT_GE(RefreshThreads(), 1u);
    EXPECT_LE(RefreshThreads(), 8u);
}

} // namespace
} // namespace vistrel
