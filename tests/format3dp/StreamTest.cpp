/*
 * Runs one sequence of reads, writes and seeks against the memory stream and the file stream, so
 * that code using the shared interface can rely on the same results from both. The file tests also
 * write nested chunks to disk, reopen the file and read them back, and check that a failed open
 * gives a reason.
 */
#include "format3dp/ChunkReader.h"
#include "format3dp/FileStream.h"
#include "format3dp/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <unistd.h>

namespace vistrel {
namespace {

// Both streams behave alike: clamped seeks, short reads at the end, overwrites inside.
void ExerciseStream(ChunkStream& stream) {
    // Needs an empty stream that allows both writing and reading, because the expected lengths and
    // positions are absolute. A failed ASSERT leaves only this function, and the caller carries
    // on.
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(stream.Write(bytes, 5), 5u);
    EXPECT_EQ(stream.GetLength(), 5u);
    EXPECT_TRUE(stream.Seek(1, StreamOrigin::Begin));
    const uint8_t patch = 9;
    ASSERT_EQ(stream.Write(&patch, 1), 1u);
    EXPECT_EQ(stream.GetLength(), 5u);
    // The one-byte write moved the position from 1 to 2, so going back 2 lands exactly on 0, which
    // still counts as in range.
    EXPECT_TRUE(stream.Seek(-2, StreamOrigin::Current));
    uint8_t back[8] = {};
    EXPECT_EQ(stream.Read(back, 8), 5u); // fewer at the end, no error
    EXPECT_EQ(back[1], 9);
    EXPECT_EQ(back[4], 5);
    EXPECT_EQ(stream.Read(back, 1), 0u);

    EXPECT_FALSE(stream.Seek(7, StreamOrigin::Begin));
    EXPECT_EQ(stream.GetPosition(), 5u);
    // A seek out of range returns false but still moves to the nearest end: 5 - 9 is below 0, so
    // the position becomes 0.
    EXPECT_FALSE(stream.Seek(-9, StreamOrigin::Current));
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_FALSE(stream.Seek(std::numeric_limits<int64_t>::max(), StreamOrigin::Current));
    EXPECT_EQ(stream.GetPosition(), 5u);
}

TEST(MemoryStream, SeeksClampReadsShortenAndWritesOverwrite) {
    MemoryStream stream;
    ExerciseStream(stream);
}

class FileStreamTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time from sharing a file.
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                 ("vistrel_filestream_" + std::to_string(::getpid()) + ".bin");
    // Runs after a failed ASSERT as well. Removing a file that was never created is not an error.
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(FileStreamTest, BehavesLikeMemoryAndChunksWrittenToDiskReadBack) {
    {
        auto file = FileStream::Open(path.string(), FileStream::Mode::Write);
        ASSERT_NE(file, nullptr);
        ExerciseStream(*file);
        // Closed explicitly so that the result can be checked before the file is opened again.
        ASSERT_TRUE(file->Close());
    }
    {
        auto file = FileStream::Open(path.string(), FileStream::Mode::Write); // truncates
        ASSERT_NE(file, nullptr);
        CChunkReader writer(*file);
        ASSERT_TRUE(writer.BeginWriteChunk(2604));
        ASSERT_TRUE(writer.BeginWriteChunk(1));
        ASSERT_TRUE(writer.Write("abc", 3));
        // Chunks close innermost first. The inner one is 6 header bytes plus 3 of text, 9 in all,
        // and the outer one is 6 + 9 = 15.
        ASSERT_TRUE(writer.EndWriteChunk());
        ASSERT_TRUE(writer.EndWriteChunk());
        EXPECT_EQ(file->GetPosition(), 15u);
    }
    auto file = FileStream::Open(path.string(), FileStream::Mode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 15u);
    CChunkReader reader(*file);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 2604);
    EXPECT_EQ(reader.chunkLengths[0], 15);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkLengths[1], 9);
    // Zero-filled and one byte longer than the text, so the three bytes read end as a C string.
    char text[4] = {};
    EXPECT_EQ(reader.Read(text, 3), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(reader.AtChunkEnd());
}

TEST_F(FileStreamTest, OpeningAMissingFileGivesTheReason) {
    std::string reason;
    // Nothing exists at path in this test, so a name below it cannot be opened.
    EXPECT_EQ(FileStream::Open((path / "missing").string(), FileStream::Mode::Read, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

} // namespace
} // namespace vistrel
