/*
 * Exercises the nested chunk framing of CChunkReader over a MemoryStream, for reading and for
 * writing. A chunk starts with six bytes, a 16-bit type and a 32-bit length, and the length counts
 * those six bytes as well as everything nested inside. Open chunks form a stack: depth is the
 * index of the innermost one, or -1 with none open, so each begin needs its matching end,
 * innermost first. The helpers lay out the input bytes independently of the writer, so reading and
 * writing are each checked against a known layout before one test joins the two.
 */
#include "format3dp/ChunkReader.h"
#include "format3dp/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

// A chunk header: type and length, little-endian.
std::vector<uint8_t> Header(uint16_t type, int32_t length) {
    // The unsigned copy lets a negative length be split into bytes as its two's complement: -6 is
    // stored as FA FF FF FF.
    const auto bits = static_cast<uint32_t>(length);
    return {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(bits),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

// Each part is a byte vector of its own, so a braced list such as {0xAB, 0xCD} can stand beside
// headers as raw content.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ChunkReader, EmptyChunkIsAtItsEndAndEndChunkDoesNotMove) {
    // A length of 6 covers the header alone, so the first chunk has no content and its sibling
    // starts at byte 6, where the reader already stands.
    MemoryStream stream(Concat({Header(7, 6), Header(8, 6)}));
    CChunkReader reader(stream);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 7);
    EXPECT_EQ(reader.depth, 0);
    EXPECT_TRUE(reader.AtChunkEnd());
    EXPECT_EQ(reader.RemainingInChunk(), 0u);
    reader.EndChunk();
    EXPECT_EQ(stream.GetPosition(), 6u);
    EXPECT_EQ(reader.depth, -1);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 8);
}

TEST(ChunkReader, EndChunkAfterAPartialReadSkipsExactlyToTheSibling) {
    // Parent 100 holding child 1 (10 content bytes) and child 2 (2 content bytes).
    const std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The parent spans bytes 0 to 30, child 1 spans 6 to 22 and child 2 spans 22 to 30.
    MemoryStream stream(Concat({Header(100, 6 + 16 + 8), Header(1, 16), first, Header(2, 8), {0xAB, 0xCD}}));
    CChunkReader reader(stream);
    ASSERT_TRUE(reader.BeginChunk());
    ASSERT_TRUE(reader.BeginChunk());
    uint8_t some[3] = {};
    ASSERT_EQ(reader.Read(some, 3), 3u);
    EXPECT_FALSE(reader.AtChunkEnd());
    EXPECT_EQ(reader.RemainingInChunk(), 7u);
    // The position is 15 here: two headers and three content bytes. Closing must skip the seven
    // unread bytes to reach 22, or the next header would be read out of child 1's content.
    reader.EndChunk();
    EXPECT_EQ(stream.GetPosition(), 22u);
    EXPECT_FALSE(reader.AtChunkEnd()); // the parent still holds child 2
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 2);
    EXPECT_EQ(reader.depth, 1);
    uint8_t second[2] = {};
    ASSERT_EQ(reader.Read(second, 2), 2u);
    EXPECT_EQ(second[1], 0xCD);
    EXPECT_TRUE(reader.AtChunkEnd());
    reader.EndChunk();
    EXPECT_TRUE(reader.AtChunkEnd()); // and so is the parent
    reader.EndChunk();
    EXPECT_EQ(reader.depth, -1);
}

TEST(ChunkReader, WritingAContainingBPatchesBothLengthsInPlace) {
    MemoryStream stream;
    CChunkReader writer(stream);
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(writer.BeginWriteChunk(0xA));
    ASSERT_TRUE(writer.BeginWriteChunk(0xB));
    ASSERT_TRUE(writer.Write(data, sizeof data));
    ASSERT_TRUE(writer.EndWriteChunk());
    EXPECT_EQ(writer.chunkLengths[0], 22); // A's own 6 plus B's 16, counted on close
    ASSERT_TRUE(writer.EndWriteChunk());

    const std::vector<uint8_t> expected =
        Concat({Header(0xA, 22), Header(0xB, 16), std::vector<uint8_t>(data, data + 10)});
    EXPECT_EQ(stream.bytes(), expected);
    EXPECT_EQ(writer.depth, -1);
    // The lengths sit at bytes 2 and 8, behind the content, so closing must bring the position
    // back to the end; otherwise a following chunk would overwrite what was written.
    EXPECT_EQ(stream.GetPosition(), expected.size());

    // What was written reads back with the same framing.
    MemoryStream readBack(std::vector<uint8_t>(stream.bytes()));
    CChunkReader reader(readBack);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkLengths[0], 22);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 0xB);
    EXPECT_EQ(reader.RemainingInChunk(), 10u);
}

TEST(ChunkReader, WritingRefusesAnEleventhLevelAndWritesOutsideAChunk) {
    MemoryStream stream;
    CChunkReader writer(stream);
    EXPECT_FALSE(writer.Write("x", 1));
    for (int level = 0; level < kMaxChunkDepth; ++level) ASSERT_TRUE(writer.BeginWriteChunk(1));
    EXPECT_FALSE(writer.BeginWriteChunk(1));
    EXPECT_EQ(writer.depth, kMaxChunkDepth - 1);
    // The refused eleventh begin must not count as open: ten ends succeed and one more fails.
    for (int level = 0; level < kMaxChunkDepth; ++level) ASSERT_TRUE(writer.EndWriteChunk());
    EXPECT_FALSE(writer.EndWriteChunk());
    EXPECT_EQ(writer.depth, -1);
    // Ten headers of six bytes, so neither the refused Write nor the refused eleventh chunk left a
    // byte behind.
    EXPECT_EQ(stream.bytes().size(), 60u);
    EXPECT_EQ(stream.bytes()[2], 60); // the outermost length counts all ten headers
}

struct FramingCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int openFirst; // chunks to open successfully before the one that must be refused
};

class MalformedFraming : public ::testing::TestWithParam<FramingCase> {};

// State is captured after the valid outer chunks are opened, so a refused header must leave even
// chunkType as the enclosing chunk set it, and the stream where that header starts.
TEST_P(MalformedFraming, IsRefusedWithNothingOpenedAndThePositionKept) {
    const FramingCase& c = GetParam();
    MemoryStream stream{std::span<const uint8_t>(c.bytes)};
    CChunkReader reader(stream);
    for (int i = 0; i < c.openFirst; ++i) ASSERT_TRUE(reader.BeginChunk()) << "chunk " << i;
    const auto depth = reader.depth;
    const auto type = reader.chunkType;
    const uint64_t position = stream.GetPosition();
    EXPECT_FALSE(reader.BeginChunk());
    EXPECT_EQ(reader.depth, depth);
    EXPECT_EQ(reader.chunkType, type);
    EXPECT_EQ(stream.GetPosition(), position);
}

// Level k starts at byte 6k with length 66 - 6k, so all eleven chunks end together at byte 66.
// Each header is well formed, which leaves the depth limit as the ground for refusing the last.
std::vector<uint8_t> ElevenNested() {
    std::vector<uint8_t> bytes;
    for (int level = 0; level < 11; ++level) {
        const auto h = Header(static_cast<uint16_t>(level), 6 * (11 - level));
        bytes.insert(bytes.end(), h.begin(), h.end());
    }
    return bytes;
}

// In ChildPastParentEnd the child would end at byte 15, which the stream does hold, but its parent
// ends at 14. In ChildCutShortInsideParent the parent claims 12 bytes of a 9-byte stream and must
// still open; the refusal comes at the child's header. Names become part of the test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    ChunkReader, MalformedFraming,
    ::testing::Values(FramingCase{"EmptyStream", {}, 0}, FramingCase{"HeaderCutShort", {1, 0, 6, 0, 0}, 0},
                      FramingCase{"LengthFive", Header(1, 5), 0}, FramingCase{"LengthZero", Header(1, 0), 0},
                      FramingCase{"LengthNegative", Header(1, -6), 0},
                      FramingCase{"ChildPastParentEnd", Concat({Header(1, 14), Header(2, 9), {0, 0, 0}}), 1},
                      FramingCase{"HeaderStraddlesParentEnd", Concat({Header(1, 9), Header(2, 6)}), 1},
                      FramingCase{"ChildCutShortInsideParent", Concat({Header(1, 12), {2, 0, 6}}), 1},
                      FramingCase{"EleventhLevel", ElevenNested(), 10}),
    [](const auto& info) { return info.param.name; });

TEST(ChunkReader, TenLevelsOpenAndCloseBackToTheEnd) {
    std::vector<uint8_t> bytes = ElevenNested();
    bytes.resize(60); // only ten levels: 60, 54, ..., 6 (a length of 6 * (11 - level) is 66 at level 0)
    // Every header is rewritten so that its chunk ends at byte 60: level 3 starts at 18 with
    // length 42.
    for (int level = 0; level < 10; ++level) {
        const auto h = Header(static_cast<uint16_t>(level), 6 * (10 - level));
        std::copy(h.begin(), h.end(), bytes.begin() + 6 * level);
    }
    // Braces are needed: with parentheses this would declare a function taking a span named bytes.
    MemoryStream stream{std::span<const uint8_t>(bytes)};
    CChunkReader reader(stream);
    for (int level = 0; level < 10; ++level) ASSERT_TRUE(reader.BeginChunk()) << level;
    EXPECT_EQ(reader.depth, 9);
    for (int level = 0; level < 10; ++level) {
        // All ten chunks share one end, so closing an inner one leaves its parent at its end too,
        // without moving the stream.
        EXPECT_TRUE(reader.AtChunkEnd());
        reader.EndChunk();
    }
    EXPECT_EQ(reader.depth, -1);
    EXPECT_EQ(stream.GetPosition(), 60u);
    // With no chunk open the answer is false even at the end of the stream, so a loop over
    // top-level chunks cannot use AtChunkEnd to stop.
    EXPECT_FALSE(reader.AtChunkEnd());
    EXPECT_EQ(reader.RemainingInChunk(), 0u);
    reader.EndChunk(); // with nothing open: no effect
    EXPECT_EQ(reader.depth, -1);
}

} // namespace
} // namespace vistrel
