#pragma once
// Checked field reads inside the chunks of a 3DP file. Every read is checked against the
// bytes left in the innermost open chunk before anything is read, values are decoded as
// little-endian, and the first fault is recorded as a FormatError (offset, record, what).
// Once a fault is recorded every later read fails, so a parser can stop at its next check.

#include "format3dp/ChunkReader.h"
#include "format3dp/SceneParser.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel {

// The longest name a 3DP string may hold: its 256-byte field keeps one byte for the zero.
inline constexpr int kMaxNameLength = 255;

class FieldReader {
public:
    FieldReader(CChunkReader& reader, FormatError& error) : reader_(reader), error_(error) {}

    CChunkReader& chunks() { return reader_; }
    uint64_t Position() const { return reader_.stream().GetPosition(); }
    // Bytes left in the innermost open chunk.
    uint64_t Remaining() const { return reader_.RemainingInChunk(); }

    // Names the record being read (e.g. `object 1 "Box"`) for later faults, and the item
    // within it (e.g. "face slot", 17); the item is kept as a number so loops over
    // millions of slots build no strings until something goes wrong.
    void SetRecord(std::string record) { record_ = std::move(record); ClearItem(); }
    void SetItem(const char* kind, int64_t index) { itemKind_ = kind; itemIndex_ = index; }
    void ClearItem() { itemKind_ = nullptr; }
    // The record and item as an error names them: `object 1 "Box", face slot 17`.
    std::string DescribeRecord() const;

    // Records a fault at the current position (or at `offset`) unless one is recorded
    // already; always returns false, so callers can `return Fail(...)`.
    bool Fail(std::string what) { return FailAt(Position(), std::move(what)); }
    bool FailAt(uint64_t offset, std::string what);
    // Like FailAt, but naming `record` instead of the current one (for faults found late).
    bool FailAtRecord(uint64_t offset, std::string record, std::string what);
    bool failed() const { return failed_; }

    // Opens a chunk at the current position; on a framing fault (header cut short,
    // length below 6, past the end of its parent, nesting too deep) records why, at the
    // header's offset, with nothing opened.
    bool BeginChunk(const char* what);

    // Each read fails, naming `field`, when the chunk has fewer bytes left than it needs.
    bool ReadBytes(void* out, size_t count, const char* field);
    bool ReadU8(uint8_t& out, const char* field);
    bool ReadI8(int8_t& out, const char* field);
    bool ReadU16(uint16_t& out, const char* field);
    bool ReadI32(int32_t& out, const char* field);
    bool ReadF32(float& out, const char* field);
    bool ReadVec3(Vec3& out, const char* field);
    // A string stored as its characters and one zero byte, at most 256 bytes in all.
    bool ReadName(std::string& out, const char* field);

    // Checks a count read at `offset` before anything is allocated for it: it must not be
    // negative, and `count` entries of at least `minBytesEach` bytes, followed by
    // `bytesAfter` bytes of later fields, must fit in what is left of the chunk.
    bool CheckCount(int64_t count, uint64_t offset, uint64_t minBytesEach, uint64_t bytesAfter,
                    const char* what);

private:
    bool Need(uint64_t count, const char* field);

    CChunkReader& reader_;
    FormatError& error_;
    std::string record_;
    const char* itemKind_ = nullptr;
    int64_t itemIndex_ = 0;
    bool failed_ = false;
};

// A name from a file, quoted for an error message; bytes that are not printable ASCII
// are shown as \xNN so a file cannot put control characters into a terminal or log.
std::string QuoteName(std::string_view name);

} // namespace vistrel
