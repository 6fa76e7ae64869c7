// A recycled vector hands its storage to the next one of its kind on the thread: a flat
// one comes back empty with its capacity, a vector of vectors (taken with its elements)
// comes back with the inner vectors' buffers too, which is what spares a frame from
// growing its lists again.
#include "viewer/RecycledVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vistrel {
namespace {

struct FlatTestTag;
struct NestedTestTag;

TEST(RecycledVector, TheNextOneTakesOverTheStorage) {
    const uint32_t* flatData = nullptr;
    const uint16_t* innerData = nullptr;
    {
        RecycledVector<uint32_t, FlatTestTag> flat;
        flat->assign(1000, 7);
        flatData = flat->data();
        RecycledVector<std::vector<uint16_t>, NestedTestTag> nested(Recycled::WithElements);
        nested->resize(3);
        (*nested)[1].assign(5000, 1);
        innerData = (*nested)[1].data();
    }
    RecycledVector<uint32_t, FlatTestTag> flat;
    EXPECT_TRUE(flat->empty());
    EXPECT_GE(flat->capacity(), 1000u);
    EXPECT_EQ(flat->data(), flatData);

    RecycledVector<std::vector<uint16_t>, NestedTestTag> nested(Recycled::WithElements);
    ASSERT_EQ(nested->size(), 3u);
    (*nested)[1].clear();
    EXPECT_GE((*nested)[1].capacity(), 5000u);
    EXPECT_EQ((*nested)[1].data(), innerData);
}

} // namespace
} // namespace vistrel
