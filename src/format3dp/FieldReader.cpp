/*
 * Reads typed fields from the innermost open chunk and turns the first failure into an error with
 * offset, record and text. The typed readers go through ReadBytes, which asks Need whether the
 * chunk still holds enough bytes before touching the stream. A failure sticks: later reads return
 * false and leave the first error in place, so callers can chain reads and stop at the first
 * false.
 */
#include "format3dp/FieldReader.h"

#include "scene/LittleEndian.h"

#include <bit>
#include <cstring>

namespace vistrel {

// With record_ "mesh", item kind "face" and index 12 the result is "mesh, face 12"; without an
// item it is record_ alone.
std::string FieldReader::DescribeRecord() const {
    if (itemKind_ == nullptr) return record_;
    std::string item = std::string(itemKind_) + " " + std::to_string(itemIndex_);
    return record_.empty() ? item : record_ + ", " + item;
}

bool FieldReader::FailAt(uint64_t offset, std::string what) {
    return FailAtRecord(offset, DescribeRecord(), std::move(what));
}

// Keeps only the first error, since later ones tend to follow from it. The result is false in
// either case, so a caller can fail and return in one statement.
bool FieldReader::FailAtRecord(uint64_t offset, std::string record, std::string what) {
    if (!failed_) {
        failed_ = true;
        error_.offset = offset;
        error_.record = std::move(record);
        error_.what = std::move(what);
    }
    return false;
}

// On failure the checks of CChunkReader::BeginChunk are repeated in the same order to find which
// one refused the header. The two must stay in step, or the message names the wrong cause.
bool FieldReader::BeginChunk(const char* what) {
    if (failed_) return false;
    if (reader_.BeginChunk()) return true;

    // Diagnose by looking at the header again; BeginChunk left the position at its start.
    const uint64_t start = Position();
    const std::string name(what);
    // Tested before the header is read because BeginChunk refuses on depth without looking at any
    // bytes.
    if (reader_.depth + 1 >= kMaxChunkDepth) {
        return FailAt(start, name + " would nest deeper than " + std::to_string(kMaxChunkDepth) + " chunks");
    }
    uint8_t header[kChunkHeaderBytes];
    const size_t got = reader_.Read(header, sizeof header);
    // Back to the header's start, so that the distance to the parent's end reported below is
    // counted from there.
    reader_.stream().Seek(static_cast<int64_t>(start), StreamOrigin::Begin);
    if (got < sizeof header) {
        return FailAt(start, name + " header needs 6 bytes but only " + std::to_string(got) + " are there");
    }
    const int32_t length = static_cast<int32_t>(ReadLittle32(header + 2));
    const uint16_t type = ReadLittle16(header);
    const std::string typed = name + " (type " + std::to_string(type) + ")";
    if (length < kChunkHeaderBytes) {
        // The length field follows the 2-byte type, so a header at offset 100 is reported at 102.
        return FailAt(start + 2, typed + " has length " + std::to_string(length) + ", below the 6 header bytes");
    }
    // The only cause left once depth, header size and minimum length have passed.
    return FailAt(start + 2, typed + " of " + std::to_string(length) + " bytes runs past the end of its parent, " +
                                 std::to_string(Remaining()) + " bytes away");
}

// A field may end exactly at the chunk's end: 4 bytes wanted with 4 left passes, with 3 left it
// fails.
bool FieldReader::Need(uint64_t count, const char* field) {
    if (failed_) return false;
    const uint64_t left = Remaining();
    if (count <= left) return true;
    return Fail(std::string(field) + " needs " + std::to_string(count) + " bytes but its chunk has " +
                std::to_string(left) + " left");
}

bool FieldReader::ReadBytes(void* out, size_t count, const char* field) {
    if (!Need(count, field)) return false;
    // The chunk lies within the stream (checked when the scene chunk was opened), so a
    // short read here means the stream itself failed.
    if (reader_.Read(out, count) != count) return Fail(std::string(field) + " could not be read");
    return true;
}

bool FieldReader::ReadU8(uint8_t& out, const char* field) { return ReadBytes(&out, 1, field); }

bool FieldReader::ReadI8(int8_t& out, const char* field) {
    // Read into a local first, so `out` keeps its value when the read fails.
    uint8_t byte = 0;
    if (!ReadBytes(&byte, 1, field)) return false;
    out = static_cast<int8_t>(byte);
    return true;
}

bool FieldReader::ReadU16(uint16_t& out, const char* field) {
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2, field)) return false;
    out = ReadLittle16(bytes);
    return true;
}

bool FieldReader::ReadI32(int32_t& out, const char* field) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4, field)) return false;
    out = static_cast<int32_t>(ReadLittle32(bytes));
    return true;
}

bool FieldReader::ReadF32(float& out, const char* field) {
    int32_t bits = 0;
    if (!ReadI32(bits, field)) return false;
    // Reinterprets the bits without a range check, so NaN and infinity come through as they are.
    out = std::bit_cast<float>(bits);
    return true;
}

bool FieldReader::ReadVec3(Vec3& out, const char* field) {
    // Stops at the first component that fails; those before it have already been stored.
    return ReadF32(out.x, field) && ReadF32(out.y, field) && ReadF32(out.z, field);
}

bool FieldReader::ReadName(std::string& out, const char* field) {
    // Both length errors point at the name's first byte rather than at the byte where reading gave
    // up.
    const uint64_t start = Position();
    out.clear();
    for (;;) {
        if (Remaining() == 0) {
            return FailAt(start, std::string(field) + " runs to the end of its chunk without a zero byte");
        }
        char c = 0;
        if (!ReadBytes(&c, 1, field)) return false;
        if (c == 0) return true;
        // Tested after the zero check, so a name of exactly kMaxNameLength characters is accepted
        // when its zero byte follows. On failure `out` holds the characters read so far.
        if (out.size() == kMaxNameLength) {
            return FailAt(start, std::string(field) + " has no zero byte within " +
                                     std::to_string(kMaxNameLength + 1) + " bytes");
        }
        out += c;
    }
}

// Lets a caller reject an impossible count before allocating or looping for it. With count 100, 12
// bytes each and 4 bytes after, 1204 bytes must be left. `offset` only places the error; the bytes
// left are measured from the current position. The sizes are minimums, so passing does not replace
// the checks on the reads that follow.
bool FieldReader::CheckCount(int64_t count, uint64_t offset, uint64_t minBytesEach, uint64_t bytesAfter,
                             const char* what) {
    if (failed_) return false;
    if (count < 0) return FailAt(offset, std::string(what) + " " + std::to_string(count) + " is negative");
    // count < 2^31 and minBytesEach is a small record size, so the product fits in 64 bits.
    const uint64_t needed = static_cast<uint64_t>(count) * minBytesEach + bytesAfter;
    const uint64_t left = Remaining();
    if (needed > left) {
        return FailAt(offset, std::string(what) + " " + std::to_string(count) + " needs at least " +
                                  std::to_string(needed) + " bytes but its chunk has " + std::to_string(left) +
                                  " left");
    }
    return true;
}

} // namespace vistrel
