/*
 * Checks that the memory, file and descriptor streams give the chunk reader and writer the same
 * byte-level behaviour. One shared routine drives the memory and file streams through the same
 * seeks, reads and overwrites. Chunks are then written to disk and read back, and a nested chunk
 * tree sent through a descriptor stream is compared with the bytes a memory stream holds. The
 * remaining cases cover targets that cannot be opened, written or patched.
 */
#include "format3dp/ChunkReader.h"
#include "format3dp/DescriptorStream.h"
#include "format3dp/FileStream.h"
#include "format3dp/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vistrel {
namespace {

// Both streams behave alike: clamped seeks, short reads at the end, overwrites inside.
void ExerciseStream(ChunkStream& stream) {
    // The steps depend on each other's position, so their order matters. A fatal assertion here
    // returns only from this helper; the calling test goes on.
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(stream.Write(bytes, 5), 5u);
    EXPECT_EQ(stream.GetLength(), 5u);
    EXPECT_TRUE(stream.Seek(1, StreamOrigin::Begin));
    const uint8_t patch = 9;
    ASSERT_EQ(stream.Write(&patch, 1), 1u);
    EXPECT_EQ(stream.GetLength(), 5u);
    // The one-byte overwrite at 1 left the position at 2, so going back 2 lands on the start and
    // the next read sees all five bytes.
    EXPECT_TRUE(stream.Seek(-2, StreamOrigin::Current));
    uint8_t back[8] = {};
    EXPECT_EQ(stream.Read(back, 8), 5u); // fewer at the end, no error
    EXPECT_EQ(back[1], 9);
    EXPECT_EQ(back[4], 5);
    EXPECT_EQ(stream.Read(back, 1), 0u);

    // A seek out of range returns false yet still moves, to the nearest end: 7 becomes 5, then 5 -
    // 9 becomes 0.
    EXPECT_FALSE(stream.Seek(7, StreamOrigin::Begin));
    EXPECT_EQ(stream.GetPosition(), 5u);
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
    // Removing a path that was never created is no error, so tests that make no file can share
    // this.
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(FileStreamTest, BehavesLikeMemoryAndChunksWrittenToDiskReadBack) {
    {
        auto file = FileStream::Open(path.string(), FileStream::Mode::Write);
        ASSERT_NE(file, nullptr);
        ExerciseStream(*file);
        ASSERT_TRUE(file->Close());
    }
    {
        auto file = FileStream::Open(path.string(), FileStream::Mode::Write); // truncates
        ASSERT_NE(file, nullptr);
        CChunkReader writer(*file);
        ASSERT_TRUE(writer.BeginWriteChunk(2604));
        ASSERT_TRUE(writer.BeginWriteChunk(1));
        ASSERT_TRUE(writer.Write("abc", 3));
        ASSERT_TRUE(writer.EndWriteChunk());
        ASSERT_TRUE(writer.EndWriteChunk());
        // A header takes 6 bytes, a 2-byte type and a 4-byte length, so 6 + 6 + 3 = 15. Ending a
        // chunk patches its length further back and must return to the end.
        EXPECT_EQ(file->GetPosition(), 15u);
    }
    auto file = FileStream::Open(path.string(), FileStream::Mode::Read);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 15u);
    CChunkReader reader(*file);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 2604);
    // Lengths count the chunk's own header and are indexed by nesting depth: 15 for the outer
    // chunk, 6 + 3 = 9 for the inner.
    EXPECT_EQ(reader.chunkLengths[0], 15);
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkLengths[1], 9);
    char text[4] = {};
    EXPECT_EQ(reader.Read(text, 3), 3u);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(reader.AtChunkEnd());
}

// Nested chunks whose lengths are patched after their bytes, some long, some short.
void WriteNestedChunks(ChunkStream& stream) {
    CChunkReader writer(stream);
    std::vector<uint8_t> payload(300);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(writer.BeginWriteChunk(2604));
    for (int chunk = 0; chunk < 6; ++chunk) {
        ASSERT_TRUE(writer.BeginWriteChunk(static_cast<uint16_t>(chunk + 1)));
        // Payloads grow from 1 to 251 bytes, so the distance back to a length field varies from
        // chunk to chunk.
        ASSERT_TRUE(writer.Write(payload.data(), static_cast<size_t>(chunk * 50 + 1)));
        ASSERT_TRUE(writer.BeginWriteChunk(9));
        ASSERT_TRUE(writer.Write("ab", 2));
        ASSERT_TRUE(writer.EndWriteChunk());
        ASSERT_TRUE(writer.EndWriteChunk());
    }
    ASSERT_TRUE(writer.EndWriteChunk());
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    // Non-fatal because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(ReadWholeFile(path.string(), bytes));
    return bytes;
}

TEST_F(FileStreamTest, ADescriptorStreamWritesTheFileAMemoryStreamHoldsWhateverItsBlock) {
    MemoryStream memory;
    WriteNestedChunks(memory);
    // Blocks of one byte, of a few (patches across a block's start), and larger than the file.
    for (const size_t block : {size_t{1}, size_t{5}, size_t{64}, size_t{1} << 20}) {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ASSERT_TRUE(DescriptorStream::Suits(descriptor));
        {
            DescriptorStream stream(descriptor, block);
            WriteNestedChunks(stream);
            // Checked before the flush, so the length must include bytes still held in the block.
            EXPECT_EQ(stream.GetLength(), memory.bytes().size());
            EXPECT_TRUE(stream.Flush());
        }
        ::close(descriptor);
        EXPECT_EQ(FileBytes(path), memory.bytes()) << "block of " << block;
    }
}

TEST_F(FileStreamTest, ADescriptorStreamSaysWhenTheFileTakesNoBytes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(DescriptorStream::Suits(ends[1])); // a pipe cannot be patched
    ::close(ends[0]);
    ::close(ends[1]);
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(readOnly, 0);
    DescriptorStream stream(readOnly, 4);
    const uint8_t bytes[10] = {};
    // Ten bytes exceed the block of 4, so the failure already shows in the write's count, not only
    // at the flush.
    EXPECT_LT(stream.Write(bytes, sizeof bytes), sizeof bytes);
    EXPECT_FALSE(stream.Flush());
    ::close(readOnly);
}

TEST_F(FileStreamTest, OpeningAMissingFileGivesTheReason) {
    std::string reason;
    // The parent of this path does not exist either, as this test never creates the file.
    EXPECT_EQ(FileStream::Open((path / "missing").string(), FileStream::Mode::Read, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

} // namespace
} // namespace vistrel
