/*
 * Funnels the typed reads through ReadBytes, which lets Need compare the size with the rest of the
 * chunk before the stream is touched. Faults end in FailAtRecord, which stores the diagnostic and
 * returns false, so reads can be chained and a caller may test only the last result.
 */
#include "format3dp/internal/FieldReader.h"

#include "scene/LittleEndian.h"

#include <bit>
#include <cstring>

namespace vistrel {

bool FieldReader::FailAtRecord(uint64_t offset, DiagnosticRecord record, DiagnosticCode code,
                               std::vector<std::string> arguments) {
    // Only the first fault is kept, because later ones are often just its consequences.
    if (!failed_) {
        failed_ = true;
        error_ = Diagnostic{code, offset, std::move(record), std::move(arguments)};
    }
    return false;
}

bool FieldReader::BeginChunk() {
    if (failed_) return false;
    if (reader_.BeginChunk()) return true;

    // Diagnose by looking at the header again; BeginChunk left the position at its start.
    const uint64_t start = Position();
    // An open depth of 9 already means ten chunks, so this is tested before the header bytes are
    // looked at.
    if (reader_.depth + 1 >= kMaxChunkDepth) return FailAt(start, DiagnosticCode::ChunkTooDeep, {Num(kMaxChunkDepth)});
    uint8_t header[kChunkHeaderBytes];
    const size_t got = reader_.Read(header, sizeof header);
    // Going back to the header matters for the last case below: a chunk's length includes its
    // header, so Remaining() must be counted from the same place.
    reader_.stream().Seek(static_cast<int64_t>(start), StreamOrigin::Begin);
    if (got < sizeof header) return FailAt(start, DiagnosticCode::ChunkHeaderCut, {Num(static_cast<int64_t>(got))});
    // Read as signed, a length of 0xFFFFFFFF becomes -1 and is reported as below the header size.
    // The offset start + 2 points at the length field, behind the 2-byte type.
    const int32_t length = static_cast<int32_t>(ReadLittle32(header + 2));
    const uint16_t type = ReadLittle16(header);
    if (length < kChunkHeaderBytes)
        return FailAt(start + 2, DiagnosticCode::ChunkLengthBelowHeader, {Num(type), Num(length)});
    return FailAt(start + 2, DiagnosticCode::ChunkPastParent,
                  {Num(type), Num(length), Num(static_cast<int64_t>(Remaining()))});
}

bool FieldReader::Need(uint64_t count, const char* field) {
    if (failed_) return false;
    const uint64_t left = Remaining();
    if (count <= left) return true;
    // Nothing has been consumed yet, so the recorded offset is where the field starts.
    return Fail(DiagnosticCode::FieldCut, {field, Num(static_cast<int64_t>(count)), Num(static_cast<int64_t>(left))});
}

bool FieldReader::ReadBytes(void* out, size_t count, const char* field) {
    if (!Need(count, field)) return false;
    // The chunk lies within the stream (checked when the scene chunk was opened), so a
    // short read here means the stream itself failed.
    if (reader_.Read(out, count) != count) return Fail(DiagnosticCode::FieldUnreadable, {field});
    return true;
}

bool FieldReader::ReadU8(uint8_t& out, const char* field) { return ReadBytes(&out, 1, field); }

bool FieldReader::ReadI8(int8_t& out, const char* field) {
    uint8_t byte = 0;
    if (!ReadBytes(&byte, 1, field)) return false;
    out = static_cast<int8_t>(byte);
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
    // The bit pattern is kept as it is, so NaN and infinity reach the caller.
    out = std::bit_cast<float>(bits);
    return true;
}

bool FieldReader::ReadVec3(Vec3& out, const char* field) {
    // Stops at the first component that fails, which can leave `out` partly filled.
    return ReadF32(out.x, field) && ReadF32(out.y, field) && ReadF32(out.z, field);
}

bool FieldReader::ReadName(std::string& out, const char* field) {
    const uint64_t start = Position();
    out.clear();
    for (;;) {
        // Tested before each byte so that a missing zero is reported at the name's start, not as a
        // cut field at the chunk's end.
        if (Remaining() == 0) {
            return FailAt(start, DiagnosticCode::NameUnterminated, {field});
        }
        char c = 0;
        if (!ReadBytes(&c, 1, field)) return false;
        if (c == 0) return true;
        // Coming after the zero test, this accepts 255 characters plus the zero and fails on a
        // 256th character.
        if (out.size() == kMaxNameLength) {
            return FailAt(start, DiagnosticCode::NameTooLong, {field, Num(kMaxNameLength + 1)});
        }
        out += c;
    }
}

bool FieldReader::CheckCount(int64_t count, uint64_t offset, uint64_t minBytesEach, uint64_t bytesAfter,
                             const char* what) {
    if (failed_) return false;
    if (count < 0) return FailAt(offset, DiagnosticCode::CountNegative, {what, Num(count)});
    // count < 2^31 and minBytesEach is a small record size, so the product fits in 64 bits.
    const uint64_t needed = static_cast<uint64_t>(count) * minBytesEach + bytesAfter;
    const uint64_t left = Remaining();
    if (needed > left) {
        return FailAt(offset, DiagnosticCode::CountTooLarge,
                      {what, Num(count), Num(static_cast<int64_t>(needed)), Num(static_cast<int64_t>(left))});
    }
    return true;
}

} // namespace vistrel
