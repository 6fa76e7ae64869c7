/*
 * Turns the bytes of a 3DS file into a tree of Chunk3ds values and gives tests typed access to it.
 * ReadChunkTree starts the recursive ReadChunk at offset 0; each call checks its header, asks
 * DataBeforeChildren where the data ends, copies that data and reads the rest as children. Reading
 * stops at the first broken length, which is left in `problem`, so check that string before using
 * the tree. The lookups and number readers report a bad request as a non-fatal test failure and
 * return an empty chunk or zero.
 */
#include "ChunkTree3ds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vistrel::testing {
namespace {

// How many data bytes precede the sub-chunks of a chunk that has sub-chunks; -1 for a
// chunk that is all data. -2: a NUL-ended name, then sub-chunks.
int64_t DataBeforeChildren(uint16_t id, const uint8_t* data, size_t size) {
    switch (id) {
    case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0x4100:
    case 0xA010: case 0xA020: case 0xA030: case 0xA040: case 0xA041: case 0xA050: case 0xA052: case 0xA053: case 0xA084:
    case 0xA200: case 0xA204: case 0xA210: case 0xA220: case 0xA230: case 0xA33A: case 0xA33C: case 0xA33D:
        return 0;
    case 0x4000: {
        // The name includes its NUL, so "Box" takes 4 bytes. Without a NUL the whole body counts
        // as data and no children are read.
        const void* nul = std::memchr(data, 0, size);
        return nul == nullptr ? static_cast<int64_t>(size) : static_cast<const uint8_t*>(nul) - data + 1;
    }
    // A 16-bit count, then 8 bytes for each entry: a count of 2 gives 18. A count too large for
    // the body is caught by the caller's size check.
    case 0x4120: return size < 2 ? static_cast<int64_t>(size) : 2 + 8 * int64_t{static_cast<uint16_t>(data[0] | data[1] << 8)};
    case 0x4600: return 12;
    default: return -1;
    }
}

// Needs offset <= end, as the subtraction is unsigned. On failure the chunk keeps what was read so
// far, without the child that failed.
bool ReadChunk(const std::vector<uint8_t>& file, uint64_t offset, uint64_t end, Chunk3ds& chunk, std::string& problem) {
    if (end - offset < 6) {
        problem = "a chunk header at " + std::to_string(offset) + " runs past its parent";
        return false;
    }
    chunk.id = static_cast<uint16_t>(file[offset] | file[offset + 1] << 8);
    chunk.offset = offset;
    std::memcpy(&chunk.length, file.data() + offset + 2, 4);
    // The minimum of 6 also keeps the parent's loop moving forward, since a length of 0 would read
    // the same child forever.
    if (chunk.length < 6 || chunk.length > end - offset) {
        problem = "chunk " + std::to_string(chunk.id) + " at " + std::to_string(offset) + " has length " +
                  std::to_string(chunk.length) + ", outside 6.." + std::to_string(end - offset);
        return false;
    }
    const uint8_t* body = file.data() + offset + 6;
    const size_t bodySize = chunk.length - 6;
    const int64_t before = DataBeforeChildren(chunk.id, body, bodySize);
    const size_t dataSize = before < 0 ? bodySize : static_cast<size_t>(before);
    if (dataSize > bodySize) {
        problem = "chunk " + std::to_string(chunk.id) + " at " + std::to_string(offset) + " is shorter than its data";
        return false;
    }
    chunk.data.assign(body, body + dataSize);
    uint64_t at = offset + 6 + dataSize;
    const uint64_t chunkEnd = offset + chunk.length;
    // A child can't be longer than what remains, so the loop ends exactly at chunkEnd. Leftover
    // bytes fail as a header: a 20-byte body with a 16-byte child leaves 4, fewer than 6.
    while (at < chunkEnd) {
        Chunk3ds child;
        if (!ReadChunk(file, at, chunkEnd, child, problem)) return false;
        at += child.length;
        chunk.children.push_back(std::move(child));
    }
    return true;
}

} // namespace

std::vector<const Chunk3ds*> Chunk3ds::All(uint16_t childId) const {
    std::vector<const Chunk3ds*> found;
    for (const Chunk3ds& child : children)
        if (child.id == childId) found.push_back(&child);
    return found;
}

const Chunk3ds& Chunk3ds::One(uint16_t childId) const {
    // Static, so the returned reference stays valid after a failed lookup. A found child belongs
    // to this chunk's `children` and lives only as long as they do.
    static const Chunk3ds empty;
    const std::vector<const Chunk3ds*> found = All(childId);
    EXPECT_EQ(found.size(), 1u) << "chunk " << std::hex << id << " has " << std::dec << found.size() << " of " << std::hex
                                << childId;
    return found.size() == 1 ? *found[0] : empty;
}

// Offsets count from the start of `data`, after the 6-byte header. The low byte comes first: 34 12
// reads as 0x1234.
uint16_t Chunk3ds::U16(size_t at) const {
    EXPECT_LE(at + 2, data.size());
    return at + 2 <= data.size() ? static_cast<uint16_t>(data[at] | data[at + 1] << 8) : 0;
}

uint32_t Chunk3ds::U32(size_t at) const {
    EXPECT_LE(at + 4, data.size());
    uint32_t value = 0;
    if (at + 4 <= data.size()) std::memcpy(&value, data.data() + at, 4);
    return value;
}

float Chunk3ds::F32(size_t at) const {
    // Copies the bits rather than converting the number; out of range, U32 has already failed the
    // test and the result is 0.0.
    const uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::string Chunk3ds::String(size_t at) const {
    std::string text;
    while (at < data.size() && data[at] != 0) text.push_back(static_cast<char>(data[at++]));
    return text;
}

Chunk3ds ReadChunkTree(const std::vector<uint8_t>& file, std::string& problem) {
    problem.clear();
    Chunk3ds main;
    if (!ReadChunk(file, 0, file.size(), main, problem)) return main;
    // ReadChunk accepts a main chunk shorter than the file, so bytes after it are noticed only
    // here.
    if (main.length != file.size()) problem = "the main chunk's length is not the file's size";
    return main;
}

} // namespace vistrel::testing
