#include "host/ByteCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace vistrel {
namespace {

std::vector<uint8_t> Counting(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Positions and the length count every byte received, whether or not the bytes before
// the cursor were dropped; the cursor never goes back before the first byte kept.
TEST(ByteCache, DroppingWhatWasReadKeepsPositionsAndTheRestOfTheBytes) {
    ByteCache cache;
    const std::vector<uint8_t> first = Counting(3 << 20, 0);
    cache.Append(first);
    cache.Seek(1 << 20, SeekOrigin::Begin);
    cache.DropBeforeCursor(); // a third of what it holds: kept for now
    EXPECT_EQ(cache.KeptFrom(), 0u);

    cache.Seek(2 << 20, SeekOrigin::Begin);
    cache.DropBeforeCursor();
    EXPECT_EQ(cache.KeptFrom(), uint64_t{2} << 20);
    EXPECT_EQ(cache.GetLength(), uint64_t{3} << 20);
    EXPECT_EQ(cache.GetPosition(), uint64_t{2} << 20);
    EXPECT_EQ(cache.bytes().size(), size_t{1} << 20);

    cache.Append(Counting(10, 7));
    EXPECT_EQ(cache.GetLength(), (uint64_t{3} << 20) + 10);
    uint8_t read[4] = {};
    ASSERT_EQ(cache.Read(read, 4), 4u);
    EXPECT_EQ(read[0], first[2 << 20]);
    EXPECT_EQ(cache.BytesFrom(cache.GetLength() - 10)[0], 7);
    EXPECT_EQ(cache.BytesFrom(cache.GetPosition()).size(), (size_t{1} << 20) - 4 + 10);

    EXPECT_EQ(cache.Seek(-static_cast<int64_t>(3 << 20), SeekOrigin::Current), uint64_t{2} << 20);
    EXPECT_EQ(cache.Seek(int64_t{1} << 40, SeekOrigin::Begin), cache.GetLength());
}

TEST(ByteCache, ASmallReadPrefixIsKept) {
    ByteCache cache;
    cache.Append(Counting(1000, 0));
    cache.Seek(999, SeekOrigin::Begin);
    cache.DropBeforeCursor(); // below the threshold: moving bytes would cost more than it saves
    EXPECT_EQ(cache.KeptFrom(), 0u);
    EXPECT_EQ(cache.bytes().size(), 1000u);
}

// Appending up to the room reserved moves no byte already kept; a length from a file
// far beyond any real scene reserves at most the cache's limit, and the cache works on.
TEST(ByteCache, AppendingIntoReservedRoomMovesNothing) {
    ByteCache cache;
    cache.Reserve(3 << 20);
    cache.Append(Counting(1000, 0));
    const uint8_t* const first = cache.bytes().data();
    for (int piece = 0; piece < 40; ++piece) cache.Append(Counting(64 * 1024, 1));
    EXPECT_EQ(cache.bytes().data(), first);
    EXPECT_EQ(cache.GetLength(), 1000u + 40u * 64u * 1024u);

    ByteCache hostile;
    hostile.Reserve(uint64_t{1} << 62);
    hostile.Append(Counting(10, 5));
    EXPECT_EQ(hostile.BytesFrom(0)[9], 14);
}

// A stream reserves room for its whole base scene and then reads on a few pieces at a
// time: once the base is read and dropped, that room goes back, and the pieces after it
// keep the storage small while every byte still arrives in order.
TEST(ByteCache, TheRoomOfADroppedBaseSceneIsGivenBack) {
    // Every byte holds its position modulo 256.
    ByteCache cache;
    const size_t base = size_t{3} << 20;
    cache.Reserve(base);
    cache.Append(Counting(base, 0));
    cache.Seek(static_cast<int64_t>(base) - 10, SeekOrigin::Begin); // a record cut at the end
    cache.DropBeforeCursor();
    EXPECT_EQ(cache.bytes().size(), 10u);
    EXPECT_LT(cache.StorageBytes(), size_t{1} << 20);
    size_t largest = 0;
    for (int piece = 0; piece < 200; ++piece) {
        cache.Append(Counting(64 * 1024, static_cast<uint8_t>(cache.GetLength())));
        const uint64_t from = cache.GetPosition();
        const std::span<const uint8_t> unread = cache.BytesFrom(from);
        for (size_t i = 0; i < unread.size(); ++i) ASSERT_EQ(unread[i], static_cast<uint8_t>(from + i)) << piece;
        cache.Seek(static_cast<int64_t>(unread.size()) - 7, SeekOrigin::Current);
        cache.DropBeforeCursor();
        largest = std::max(largest, cache.StorageBytes());
    }
    EXPECT_LT(largest, size_t{2} << 20);
    EXPECT_EQ(cache.GetLength(), base + 200u * 64u * 1024u);
}

} // namespace
} // namespace vistrel
