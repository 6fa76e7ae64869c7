#include "scene/Mesh.h"
#include "scene/ZeroedColumn.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace vistrel {
namespace {

template <class T>
bool AllZeroBytes(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes)
        if (byte != 0) return false;
    return true;
}

// The columns of a slot array start with T{} in every new slot only because T{} is all
// zero bytes for the types the meshes keep in them.
TEST(ZeroedColumn, TheMeshesColumnTypesAreZeroByDefault) {
    EXPECT_TRUE(AllZeroBytes(SlotMark<Face>{}));
    EXPECT_TRUE(AllZeroBytes(SlotMark<Vertex>{}));
    EXPECT_TRUE(AllZeroBytes(SlotExtras<Vertex>{}));
}

// Small columns come from the heap and large ones from the system; both read as zero
// wherever nothing was written, after growing, shrinking and growing again.
TEST(ZeroedColumn, NewEntriesAreZeroAfterEveryResize) {
    for (const size_t count : {size_t{5}, size_t{1} << 20}) {
        ZeroedColumn<uint32_t> column;
        column.resize(count);
        ASSERT_EQ(column.size(), count);
        EXPECT_EQ(column[0], 0u);
        EXPECT_EQ(column[count - 1], 0u);
        for (size_t k = 0; k < count; k += 3) column[k] = static_cast<uint32_t>(k + 1);

        column.resize(count / 2); // drops the written tail
        column.resize(count);     // within the storage held
        for (size_t k = count / 2; k < count; ++k) ASSERT_EQ(column[k], 0u) << count << " " << k;
        EXPECT_EQ(column[0], 1u) << "entries kept are kept";

        column.resize(3 * count); // new storage: what was written comes along
        EXPECT_EQ(column[0], 1u);
        EXPECT_EQ(column[3 * count - 1], 0u);

        ZeroedColumn<uint32_t> moved = std::move(column);
        EXPECT_TRUE(column.empty());
        EXPECT_EQ(moved[0], 1u);
        moved.clear();
        EXPECT_EQ(moved.size(), 0u);
    }
}

// Appending one entry at a time, as a builder's slot array grows, keeps what it wrote.
TEST(ZeroedColumn, GrowingOneEntryAtATimeKeepsEveryEntry) {
    ZeroedColumn<uint16_t> column;
    for (uint16_t k = 0; k < 3000; ++k) {
        column.resize(static_cast<size_t>(k) + 1);
        column[k] = static_cast<uint16_t>(k ^ 0x5a5a);
    }
    for (uint16_t k = 0; k < 3000; ++k) ASSERT_EQ(column[k], static_cast<uint16_t>(k ^ 0x5a5a)) << k;
}

[[maybe_unused]] size_t ResidentPages(const void* storage, size_t bytes) { // unused under the sanitizers
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(storage), bytes, resident.data()) != 0) return 0;
    size_t count = 0;
    for (const unsigned char flags : resident) count += flags & 1;
    return count;
}

// A large column takes memory only where it is written; populating a range of it gives
// every page of those entries memory at once, written (a page only read would share the
// zero page and fault again when first written), and keeps every entry as it was.
TEST(ZeroedColumn, PopulateGivesEveryPageOfTheEntriesItsMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every column comes from the heap";
#else
    ZeroedColumn<uint32_t> column;
    column.resize(size_t{1} << 20);
    const size_t bytes = column.size() * sizeof(uint32_t);
    const size_t pages = bytes / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentPages(column.data(), bytes), 0u);
    column[0] = 3;
    column[column.size() - 1] = 7;
    column.Populate(0, column.size() / 2);
    EXPECT_EQ(ResidentPages(column.data(), bytes), pages / 2 + 1); // and the last page, written above
    column.Populate(column.size() / 2, column.size());
    EXPECT_EQ(ResidentPages(column.data(), bytes), pages);
    EXPECT_EQ(column[0], 3u);
    EXPECT_EQ(column[1], 0u);
    EXPECT_EQ(column[column.size() / 2], 0u);
    EXPECT_EQ(column[column.size() - 1], 7u);
#endif
}

} // namespace
} // namespace vistrel
