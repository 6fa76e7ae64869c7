#pragma once
// Checked field reads inside the chunks of a 3DP file. Every read is checked against the
// bytes left in the innermost open chunk before anything is read, values are decoded as
// little-endian, and the first fault is recorded as a Diagnostic (code, offset, record,
// arguments). Field names in the arguments are the format's own (`vertexSlots`).
// Once a fault is recorded every later read fails, so a parser can stop at its next check.

#include "format3dp/ChunkReader.h"
#include "scene/Diagnostic.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The longest name a 3DP string may hold: its 256-byte field keeps one byte for the zero.
inline constexpr int kMaxNameLength = 255;

class FieldReader {
public:
    FieldReader(CChunkReader& reader, Diagnostic& error) : reader_(reader), error_(error) {}

    CChunkReader& chunks() { return reader_; }
    uint64_t Position() const { return reader_.stream().GetPosition(); }
    // Bytes left in the innermost open chunk.
    uint64_t Remaining() const { return reader_.RemainingInChunk(); }

    // Names the record being read (e.g. object 1) for later faults, then its name once
    // read, and the item within it (e.g. face slot 17); the item is kept as a number, so
    // loops over millions of slots build no strings until something goes wrong.
    void SetRecord(RecordKind kind, int64_t index = 0) { record_ = RecordOf(kind, index); }
    void NameRecord(std::string name) { record_.named = true; record_.name = std::move(name); }
    void SetItem(ItemKind item, int64_t index) { record_.item = item; record_.itemIndex = index; }
    void ClearItem() { record_.item = ItemKind::None; record_.itemIndex = 0; }
    const DiagnosticRecord& CurrentRecord() const { return record_; }

    // Records a fault at the current position (or at `offset`) unless one is recorded
    // already; always returns false, so callers can `return Fail(...)`.
    bool Fail(DiagnosticCode code, std::vector<std::string> arguments = {}) {
        return FailAt(Position(), code, std::move(arguments));
    }
    bool FailAt(uint64_t offset, DiagnosticCode code, std::vector<std::string> arguments = {}) {
        return FailAtRecord(offset, record_, code, std::move(arguments));
    }
    // Like FailAt, but naming `record` instead of the current one (for faults found late).
    bool FailAtRecord(uint64_t offset, DiagnosticRecord record, DiagnosticCode code,
                      std::vector<std::string> arguments = {});
    bool failed() const { return failed_; }

    // Opens a chunk at the current position; on a framing fault (header cut short,
    // length below 6, past the end of its parent, nesting too deep) records why, at the
    // header's offset, with nothing opened.
    bool BeginChunk();

    // Each read fails, naming `field`, when the chunk has fewer bytes left than it needs.
    bool ReadBytes(void* out, size_t count, const char* field);
    bool ReadU8(uint8_t& out, const char* field);
    bool ReadI8(int8_t& out, const char* field);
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
    Diagnostic& error_;
    DiagnosticRecord record_;
    bool failed_ = false;
};

// A number as a diagnostic's argument.
inline std::string Num(int64_t value) { return std::to_string(value); }

} // namespace vistrel
