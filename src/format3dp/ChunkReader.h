#pragma once
// CChunkReader keeps the stack of open chunks while a 3DP stream is read or written.
// A chunk is a 2-byte type, a 4-byte length counting the whole chunk including these 6
// header bytes, then its contents (fields, possibly followed by nested chunks).
// One instance serves one direction. The stream is not owned.

#include "format3dp/ChunkStream.h"

#include <cstddef>
#include <cstdint>

namespace vistrel {

inline constexpr int kMaxChunkDepth = 10;
inline constexpr int kChunkHeaderBytes = 6;

class CChunkReader {
public:
    explicit CChunkReader(ChunkStream& stream) : stream_(&stream) {}
    virtual ~CChunkReader() = default;

    // Reading ---------------------------------------------------------------------
    // Reads a chunk header and opens the chunk; its type is left in chunkType.
    // Returns false and opens nothing when the header is cut short, the length is below
    // 6, the chunk runs past the end of its parent, or 10 chunks are open already.
    bool BeginChunk();
    // True when the read position is exactly the end of the innermost open chunk.
    bool AtChunkEnd() const;
    // Moves to the end of the innermost open chunk (skipping what is unread) and closes it.
    void EndChunk();
    // Raw read from the stream, without chunk bookkeeping.
    size_t Read(void* buffer, size_t count);
    // Bytes from the read position to the end of the innermost open chunk (0 when none
    // is open or the position is past it).
    uint64_t RemainingInChunk() const;

    // Writing ---------------------------------------------------------------------
    // Writes a header with a placeholder length and opens the chunk.
    bool BeginWriteChunk(uint16_t type);
    // Writes bytes into the innermost open chunk and counts them.
    bool Write(const void* buffer, size_t count);
    // Patches the innermost chunk's length into its header and closes it.
    bool EndWriteChunk();

    ChunkStream& stream() { return *stream_; }

    uint16_t chunkType = 0; // type of the chunk opened last
    int8_t depth = -1;      // innermost open chunk, -1 = none
    // Reading: the chunk's length; writing: the bytes written into it so far.
    int64_t chunkLengths[kMaxChunkDepth] = {};
    // Reading: the position just after the header; writing: the position of the length field.
    int64_t chunkPositions[kMaxChunkDepth] = {};

private:
    ChunkStream* stream_;
};

} // namespace vistrel
