#pragma once
// A ChunkStream writing a new file through an open descriptor, a large block at a time.
// The chunk writer appends field by field and goes back only to patch a chunk's length:
// appends gather in the block, and a patch lands in the block or, once that part is on
// its way to the file, at its offset (pwrite). A million-face scene is some 15 million
// fields; through stdio each was a locked call, kept in memory the file was 47 MB more
// at the writer's peak.

#include "format3dp/ChunkStream.h"

#include <cstdint>
#include <vector>

namespace vistrel {

class DescriptorStream final : public ChunkStream {
public:
    // Over `descriptor`, a regular file open for writing at offset 0 (not owned).
    explicit DescriptorStream(int descriptor, size_t blockBytes = size_t{1} << 20);
    ~DescriptorStream() override = default;
    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    uint64_t GetPosition() const override { return position_; }
    bool Seek(int64_t offset, StreamOrigin origin) override;
    size_t Read(void*, size_t) override { return 0; } // a writing stream
    size_t Write(const void* buffer, size_t count) override;
    uint64_t GetLength() const override { return length_; }

    // Writes what is still in the block; false when this or any earlier write failed.
    bool Flush();

    // Whether `descriptor` is a regular file this stream can write (and patch).
    static bool Suits(int descriptor);

private:
    bool WriteAt(uint64_t offset, const uint8_t* bytes, size_t count);

    int descriptor_;
    std::vector<uint8_t> block_; // the bytes from flushed_ on
    size_t blockBytes_;
    uint64_t flushed_ = 0; // bytes already handed to the file
    uint64_t position_ = 0;
    uint64_t length_ = 0;
    bool failed_ = false;
};

} // namespace vistrel
