// The cores a process may use follow its affinity mask, as taskset and cpusets set it.
#include "scene/UsableCores.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(UsableCores, FollowTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&original)));

    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableCores(), 1u) << "pinned to one core, whatever the machine has";
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

} // namespace
} // namespace vistrel
