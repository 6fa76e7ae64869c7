// The rotating list: each run starts past the last one's elements, and a run of the
// largest size always fits before the end of the ring.

#include "refine/RotatingList.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(RotatingList, RunsFollowEachOtherAndWrapBeforeTheEnd) {
    RotatingList<int> list(4, 2); // a ring of 8
    list.Allocate();
    for (int k = 0; k < 3; ++k) list.push_back(k);
    const int* first = &list[0];
    list.pop_back();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back(), 1);
    list.clear();
    EXPECT_TRUE(list.empty());

    for (int k = 0; k < 4; ++k) list.push_back(10 + k); // a full run at 2..5
    EXPECT_EQ(&list[0], first + 2);
    EXPECT_EQ(list.span().size(), 4u);
    EXPECT_EQ(list.span().back(), 13);
    list.clear();

    // 6 + 4 would pass the end of the ring: the next run starts over.
    for (int k = 0; k < 4; ++k) list.push_back(20 + k);
    EXPECT_EQ(&list[0], first);
    int sum = 0;
    for (const int element : list) sum += element;
    EXPECT_EQ(sum, 20 + 21 + 22 + 23);
}

} // namespace
} // namespace vistrel
