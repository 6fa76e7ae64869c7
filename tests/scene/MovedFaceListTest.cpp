#include "scene/MovedFaceList.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

std::vector<int32_t> Entries(const MovedFaceList& list) { return {list.begin(), list.end()}; }

std::vector<int32_t> CountingFrom(int32_t first, size_t count) {
    std::vector<int32_t> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Lists short enough to stay inside the record and long enough to need the heap keep
// their entries through growing, copying, moving and erasing.
TEST(MovedFaceList, KeepsItsEntriesInlineAndOnTheHeap) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{6}, size_t{7}, size_t{40}}) {
        SCOPED_TRACE(count);
        MovedFaceList list;
        for (const int32_t slot : CountingFrom(100, count)) list.push_back(slot);
        ASSERT_EQ(Entries(list), CountingFrom(100, count));

        MovedFaceList copy = list;
        copy.push_back(-1);
        EXPECT_EQ(Entries(list), CountingFrom(100, count)) << "a copy has storage of its own";

        MovedFaceList moved = std::move(copy);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(moved.size(), count + 1);
        EXPECT_EQ(moved.back(), -1);

        moved = list; // assigning over a list that has storage already
        EXPECT_TRUE(moved == list);
        if (count > 0) {
            moved.erase(moved.begin());
            EXPECT_EQ(Entries(moved), CountingFrom(101, count - 1));
        }
    }
}

TEST(MovedFaceList, ResizeZeroesNewEntriesAndAssignReplacesThemAll) {
    MovedFaceList list = {4, 5};
    list.resize(9);
    EXPECT_EQ(Entries(list), (std::vector<int32_t>{4, 5, 0, 0, 0, 0, 0, 0, 0}));
    list = std::vector<int32_t>{8};
    EXPECT_EQ(Entries(list), std::vector<int32_t>{8});
    list.assign(list.begin(), list.end()); // from itself
    EXPECT_EQ(Entries(list), std::vector<int32_t>{8});
    EXPECT_EQ(std::vector<int32_t>(list.rbegin(), list.rend()), std::vector<int32_t>{8});
}

} // namespace
} // namespace vistrel
