#pragma once
// The file-like stream a CChunkReader reads or writes: the download's memory cache, an
// in-memory buffer, or a disk file.

#include <cstddef>
#include <cstdint>

namespace vistrel {

enum class StreamOrigin { Begin, Current };

class ChunkStream {
public:
    virtual ~ChunkStream() = default;
    virtual uint64_t GetPosition() const = 0;
    // Clamped to the stream's bounds; returns false when the wanted position was outside.
    virtual bool Seek(int64_t offset, StreamOrigin origin) = 0;
    // Delivers up to `count` bytes; fewer at the end of the data, never an error.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Returns the number of bytes written; fewer means the write failed.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Bytes readable from the start; the bound every reader checks against.
    virtual uint64_t GetLength() const = 0;
};

} // namespace vistrel
