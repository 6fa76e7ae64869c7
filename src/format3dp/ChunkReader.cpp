/*
 * Reads and writes nested chunks, each prefixed with its own length. On reading, BeginChunk checks
 * a header against the enclosing chunk and records where its contents start; AtChunkEnd,
 * RemainingInChunk and EndChunk work out the end from that record. On writing, lengths are added
 * up as bytes go out, and EndWriteChunk goes back to patch the header, then adds the finished
 * length to the parent. Begin and end calls must pair up, innermost chunk first.
 */
#include "format3dp/ChunkReader.h"

#include "scene/LittleEndian.h"

namespace vistrel {
namespace {

// Lowest byte first, so 6 becomes 06 00 00 00. Shifting the unsigned copy keeps negative values
// well defined.
void EncodeI32(int32_t value, uint8_t* bytes) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

// Reading -------------------------------------------------------------------------------

bool CChunkReader::BeginChunk() {
    // With 10 chunks open depth is 9, and one more would index past the arrays. Nothing has been
    // read yet, so the position is unchanged.
    if (depth + 1 >= kMaxChunkDepth) return false;
    const uint64_t headerStart = stream_->GetPosition();
    uint8_t header[kChunkHeaderBytes];
    const size_t got = stream_->Read(header, sizeof header);

    bool valid = got == sizeof header;
    int32_t length = 0;
    if (valid) {
        length = static_cast<int32_t>(ReadLittle32(header + 2));
        // Also rejects lengths with the top bit set, which turn negative in the cast.
        valid = length >= kChunkHeaderBytes;
    }
    // An outermost chunk has no parent to be measured against, so its length is not compared with
    // the stream's here.
    if (valid && depth >= 0) {
        // A child must end within its parent (the header's own bytes included).
        const int64_t parentEnd = chunkPositions[depth] + chunkLengths[depth] - kChunkHeaderBytes;
        // For a parent at offset 0 with length 30, parentEnd is 6 + 30 - 6 = 30, so a child
        // starting at 20 may be at most 10 bytes long. The 64-bit sum cannot wrap for a large
        // length.
        valid = static_cast<int64_t>(headerStart) + length <= parentEnd;
    }
    if (!valid) {
        // Leave the stream where the header began, so the caller can report that offset.
        stream_->Seek(static_cast<int64_t>(headerStart), StreamOrigin::Begin);
        return false;
    }
    ++depth;
    chunkType = ReadLittle16(header);
    chunkLengths[depth] = length;
    chunkPositions[depth] = static_cast<int64_t>(headerStart) + kChunkHeaderBytes;
    return true;
}

bool CChunkReader::AtChunkEnd() const {
    if (depth < 0) return false;
    const int64_t end = chunkPositions[depth] + chunkLengths[depth] - kChunkHeaderBytes;
    return static_cast<int64_t>(stream_->GetPosition()) == end;
}

void CChunkReader::EndChunk() {
    if (depth < 0) return;
    const int64_t end = chunkPositions[depth] + chunkLengths[depth] - kChunkHeaderBytes;
    // Absolute, so a caller that read past the end is brought back to it as well.
    stream_->Seek(end, StreamOrigin::Begin);
    --depth;
}

size_t CChunkReader::Read(void* buffer, size_t count) { return stream_->Read(buffer, count); }

uint64_t CChunkReader::RemainingInChunk() const {
    if (depth < 0) return 0;
    const int64_t end = chunkPositions[depth] + chunkLengths[depth] - kChunkHeaderBytes;
    const int64_t position = static_cast<int64_t>(stream_->GetPosition());
    // Past the end the answer is 0, since the unsigned difference would otherwise be huge.
    return position < end ? static_cast<uint64_t>(end - position) : 0;
}

// Writing -------------------------------------------------------------------------------

bool CChunkReader::BeginWriteChunk(uint16_t type) {
    if (depth + 1 >= kMaxChunkDepth) return false;
    ++depth;
    chunkLengths[depth] = 0;
    const uint8_t typeBytes[2] = {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)};
    bool ok = stream_->Write(typeBytes, 2) == 2;
    chunkLengths[depth] += 2;
    // Taken between the type and the length, so it is the place EndWriteChunk later patches.
    chunkPositions[depth] = static_cast<int64_t>(stream_->GetPosition());
    chunkLengths[depth] += 4;
    uint8_t lengthBytes[4];
    EncodeI32(static_cast<int32_t>(chunkLengths[depth]), lengthBytes); // placeholder: 6
    ok = stream_->Write(lengthBytes, 4) == 4 && ok;
    return ok;
}

bool CChunkReader::Write(const void* buffer, size_t count) {
    if (depth < 0) return false; // every byte of a 3DP file belongs to a chunk
    chunkLengths[depth] += static_cast<int64_t>(count);
    return stream_->Write(buffer, count) == count;
}

bool CChunkReader::EndWriteChunk() {
    if (depth < 0) return false;
    const int64_t length = chunkLengths[depth];
    // A longer chunk is not patched and its header keeps the placeholder 6, but it is still
    // closed.
    bool ok = length <= INT32_MAX; // the wire length is a signed 32-bit value
    const int64_t resume = static_cast<int64_t>(stream_->GetPosition());
    if (ok) {
        uint8_t lengthBytes[4];
        EncodeI32(static_cast<int32_t>(length), lengthBytes);
        ok = stream_->Seek(chunkPositions[depth], StreamOrigin::Begin) && stream_->Write(lengthBytes, 4) == 4;
        // The seek comes before `&& ok` so that the position returns to the end of the data even
        // when patching failed.
        ok = stream_->Seek(resume, StreamOrigin::Begin) && ok;
    }
    --depth;
    // The parent counts the child whole, header included: 10 bytes so far plus a child of 14 makes
    // 24.
    if (depth >= 0) chunkLengths[depth] += length;
    return ok;
}

} // namespace vistrel
