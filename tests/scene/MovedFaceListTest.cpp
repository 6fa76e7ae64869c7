#include "scene/MovedFaceList.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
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
    constexpr size_t kInline = MovedFaceList::kInlineCapacity;
    for (const size_t count : {size_t{0}, size_t{1}, kInline, kInline + 1, size_t{40}}) {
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

// A list's 16-bit size holds every count a record can carry; growing past it is refused
// with the list as it was, not wrapped round to a short list over a long buffer.
TEST(MovedFaceList, RefusesToGrowPastItsLargestSize) {
    MovedFaceList list;
    list.resize(MovedFaceList::kMaxSize);
    list.back() = 7;
    EXPECT_THROW(list.push_back(1), std::length_error);
    EXPECT_THROW(list.resize(MovedFaceList::kMaxSize + 1), std::length_error);
    ASSERT_EQ(list.size(), MovedFaceList::kMaxSize);
    EXPECT_EQ(list.back(), 7);
    std::vector<int32_t> tooMany(MovedFaceList::kMaxSize + 1, 3);
    EXPECT_THROW(list = tooMany, std::length_error);
}

} // namespace
} // namespace vistrel
