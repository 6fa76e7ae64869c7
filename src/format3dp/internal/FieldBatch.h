#pragma once
// Reads many small fields in a row (the vertex and face tables of a mesh) from a buffer
// filled in large pieces, instead of asking the stream for every field: each stream
// read is a virtual call and a chunk-bounds check, and a base mesh has a million fields.
// Every read is checked and reported as FieldReader does it: same limits, same texts,
// same offsets.
//
// While a batch is open nothing else may read or move the stream; Finish puts the stream
// where the fields read so far end, so the reading after it goes on from there.

#include "format3dp/internal/FieldReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vistrel {

class FieldBatch {
public:
    explicit FieldBatch(FieldReader& fields);
    FieldBatch(const FieldBatch&) = delete;
    FieldBatch& operator=(const FieldBatch&) = delete;
    ~FieldBatch() { Finish(); }

    // Where the next field starts in the stream.
    uint64_t Position() const { return start_ + consumed_; }

    // Fails, naming `field`, when the chunk has fewer than `count` bytes left.
    bool ReadBytes(void* out, size_t count, const char* field) {
        if (count <= buffered_ - used_) {
            std::memcpy(out, buffer_.data() + used_, count);
            used_ += count;
            consumed_ += count;
            return true;
        }
        return ReadSlow(out, count, field);
    }
    bool ReadU8(uint8_t& out, const char* field) { return ReadBytes(&out, 1, field); }

    // Passes over the zero bytes that come next, at most `limit` of them and only as far
    // as the buffer holds; returns how many. A slot table is mostly empty slots, each a
    // zero tag byte, and a run of them is passed in one step rather than read one by
    // one; the caller reads the byte after the run as usual, which refills the buffer.
    size_t SkipZeroBytes(size_t limit) {
        const uint8_t* const next = buffer_.data() + used_;
        const size_t available = std::min(limit, buffered_ - used_);
        size_t skipped = 0;
        for (uint64_t word = 0; skipped + 8 <= available; skipped += 8) {
            std::memcpy(&word, next + skipped, 8);
            if (word != 0) break;
        }
        while (skipped < available && next[skipped] == 0) ++skipped;
        used_ += skipped;
        consumed_ += skipped;
        return skipped;
    }
    bool ReadF32(float& out, const char* field);
    bool ReadVec3(Vec3& out, const char* field) {
        return ReadF32(out.x, field) && ReadF32(out.y, field) && ReadF32(out.z, field);
    }

    // Leaves the stream just after the last field read. Called by the destructor too.
    void Finish();

private:
    static constexpr size_t kPieceBytes = 64 * 1024;

    bool ReadSlow(void* out, size_t count, const char* field);
    // Tops the buffer up with at least `count` unread bytes; false when the stream fails.
    bool Refill(size_t count);

    FieldReader& fields_;
    uint64_t start_ = 0;     // stream position of the first byte of the batch
    uint64_t chunkLeft_ = 0; // bytes of the chunk from start_ on
    uint64_t consumed_ = 0;  // bytes handed out
    std::vector<uint8_t> buffer_;
    size_t buffered_ = 0; // bytes in buffer_
    size_t used_ = 0;     // of those, handed out
    bool finished_ = false;
};

} // namespace vistrel
