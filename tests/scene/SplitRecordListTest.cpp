#include "scene/SplitRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

// Records keep their addresses while the list grows block after block, and a record
// taken off again leaves its place to the next one, also at a block's first position.
TEST(SplitRecordList, RecordsKeepTheirPlacesAndAPoppedPlaceIsReused) {
    SplitRecordList records;
    std::vector<VertexSplit*> addresses;
    for (int32_t i = 0; i < 1500; ++i) {
        VertexSplit& record = records.AppendFresh();
        record.splitVertex = i;
        addresses.push_back(&record);
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        ASSERT_EQ(records[i], addresses[i]) << i;
        EXPECT_EQ(records[i]->splitVertex, static_cast<int32_t>(i));
    }

    // Back to 1024 records, two whole blocks: the next one is the first of the third.
    while (records.size() > 1024) records.PopBack();
    for (int round = 0; round < 3; ++round) {
        VertexSplit& first = records.AppendFresh();
        EXPECT_EQ(&first, addresses[1024]) << "the place is used again";
        EXPECT_TRUE(first.movedFaces.empty()) << "a popped record comes back fresh";
        first.movedFaces = {1, 2, 3, 4, 5, 6, 7, 8};
        records.PopBack();
    }
    EXPECT_EQ(records.capacity(), 1536u) << "no block more than the records need";
}

} // namespace
} // namespace vistrel
