#pragma once
// Where the bytes of a 3DS file go. The writer appends them front to back and goes back
// only to fill in a length field it left open; the owner of the output decides what a
// file is (a temporary file that replaces the target once complete, a buffer in memory).

#include <cstddef>
#include <cstdint>

namespace vistrel {

class C3dsOutput {
public:
    virtual ~C3dsOutput() = default;
    // Appends `count` bytes at the end; false when they could not all be written.
    virtual bool Append(const void* bytes, size_t count) = 0;
    // Overwrites `count` bytes at `position`, which lies inside what was appended;
    // false when that failed. Later appends still go to the end.
    virtual bool Overwrite(uint64_t position, const void* bytes, size_t count) = 0;
};

} // namespace vistrel
