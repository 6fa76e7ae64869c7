#pragma once
// Reads the chunk tree of a 3DS file back from its bytes, independently of the writer:
// each chunk's ID, offset, length, data before its sub-chunks, and sub-chunks. Checks
// on the way that every length covers at least its header and that the sub-chunks fill
// their parent exactly, so a wrong length anywhere is found.

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::testing {

struct Chunk3ds {
    uint16_t id = 0;
    uint64_t offset = 0;        // of the chunk's ID in the file
    uint32_t length = 0;        // as written
    std::vector<uint8_t> data;  // the bytes between the header and the first sub-chunk
    std::vector<Chunk3ds> children;

    // The children with this ID, in file order.
    std::vector<const Chunk3ds*> All(uint16_t childId) const;
    // The only child with this ID; fails the test and returns an empty chunk otherwise.
    const Chunk3ds& One(uint16_t childId) const;
    bool Has(uint16_t childId) const { return !All(childId).empty(); }

    uint16_t U16(size_t at) const;
    int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const;
    float F32(size_t at) const;
    std::string String(size_t at) const; // up to the NUL
};

// The whole file as its 0x4D4D chunk; `problem` names the first broken length, empty
// when there is none.
Chunk3ds ReadChunkTree(const std::vector<uint8_t>& file, std::string& problem);

} // namespace vistrel::testing
