#include "refine/SplitWire.h"

#include <cstring>

namespace vistrel {
namespace {

// Sequential little-endian reads over a buffer whose size the caller has checked.
class LittleEndianCursor {
public:
    explicit LittleEndianCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t U8() { return bytes_[offset_++]; }
    uint16_t U16() {
        const uint16_t value = ReadLittle16(bytes_.data() + offset_);
        offset_ += 2;
        return value;
    }
    uint32_t U32() {
        const uint32_t value = ReadLittle32(bytes_.data() + offset_);
        offset_ += 4;
        return value;
    }
    // A wide slot of 0xFFFFFFFF becomes -1 here, whereas a narrow 0xFFFF stays 65535.
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float value;
        // Copies the bit pattern, as a pointer cast would break aliasing rules; NaN and infinity
        // pass through.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A slot index in either form; narrow values are unsigned, so no sign extension.
    int32_t Index(bool wide) { return wide ? I32() : static_cast<int32_t>(U16()); }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
};

constexpr int64_t kNarrowFixedBytes = kSplitValueBytes + 2 * kSplitFixedIndices;
constexpr int64_t kWideFixedBytes = kSplitValueBytes + 4 * kSplitFixedIndices;

// Little-endian writes into room the caller has made, the writing side of
// LittleEndianCursor. The writer encodes half a million records for a million-face
// scene: growing the vector a byte at a time took most of that time.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(uint8_t* at) : at_(at) {}

    void U8(uint8_t value) { *at_++ = value; }
    void U16(uint16_t value) {
        at_[0] = static_cast<uint8_t>(value);
        at_[1] = static_cast<uint8_t>(value >> 8);
        at_ += 2;
    }
    void U32(uint32_t value) {
        for (int k = 0; k < 4; ++k) at_[k] = static_cast<uint8_t>(value >> (8 * k));
        at_ += 4;
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        U32(bits);
    }
    void Index(int32_t value, bool wide) { wide ? I32(value) : U16(static_cast<uint16_t>(value)); }

private:
    uint8_t* at_;
};

} // namespace

void EncodeSplitRecord(int32_t objectIndex, int32_t groupIndex, const VertexSplit& r, bool wide,
                       std::vector<uint8_t>& out) {
    const size_t start = out.size();
    // Room for what is written below: the moved faces as listed.
    const size_t moved = r.movedFaces.size();
    out.resize(start + 4 + 4 + 2 + static_cast<size_t>(wide ? kWideFixedBytes : kNarrowFixedBytes) + moved * (wide ? 4 : 2));
    LittleEndianWriter to(out.data() + start);
    to.I32(objectIndex);
    to.I32(groupIndex);
    to.U16(r.movedFaceCount);
    // The payload, in the order DecodeSplitPayload reads it.
    to.U16(r.leftMaterial);
    to.U16(r.rightMaterial);
    to.U8(static_cast<uint8_t>(r.leftCorner));
    to.U8(static_cast<uint8_t>(r.rightCorner));
    to.F32(r.priority);
    to.F32(r.deltaTexCoord[0]);
    to.F32(r.deltaTexCoord[1]);
    to.F32(r.delta.x);
    to.F32(r.delta.y);
    to.F32(r.delta.z);
    for (const int32_t index : {r.splitVertex, r.newVertex, r.leftVertex, r.rightVertex, r.leftFace, r.rightFace,
                                r.leftOuter[0], r.leftOuter[1], r.rightOuter[0], r.rightOuter[1]})
        to.Index(index, wide);
    for (const int32_t face : r.movedFaces) to.Index(face, wide);
}

int64_t SplitPayloadBytes(uint16_t movedFaceCount, bool wide) {
    // Three moved faces give 50 + 6 = 56 bytes narrow, 70 + 12 = 82 wide.
    const int64_t n = movedFaceCount;
    return wide ? kWideFixedBytes + 4 * n : kNarrowFixedBytes + 2 * n;
}

bool DecodeSplitPayload(std::span<const uint8_t> payload, uint16_t movedFaceCount, bool wide,
                        VertexSplit& record) {
    if (static_cast<int64_t>(payload.size()) != SplitPayloadBytes(movedFaceCount, wide)) return false;

    // Straight into the record: its chain links stay as they are.
    LittleEndianCursor in(payload);
    record.movedFaceCount = movedFaceCount;
    record.leftMaterial = in.U16();
    record.rightMaterial = in.U16();
    // Bytes above 127 turn negative, so 255 is stored as -1.
    record.leftCorner = static_cast<int8_t>(in.U8());
    record.rightCorner = static_cast<int8_t>(in.U8());
    record.priority = in.F32();
    record.deltaTexCoord[0] = in.F32();
    record.deltaTexCoord[1] = in.F32();
    record.delta.x = in.F32();
    record.delta.y = in.F32();
    record.delta.z = in.F32();
    record.splitVertex = in.Index(wide);
    record.newVertex = in.Index(wide);
    record.leftVertex = in.Index(wide);
    record.rightVertex = in.Index(wide);
    record.leftFace = in.Index(wide);
    record.rightFace = in.Index(wide);
    record.leftOuter[0] = in.Index(wide);
    record.leftOuter[1] = in.Index(wide);
    record.rightOuter[0] = in.Index(wide);
    record.rightOuter[1] = in.Index(wide);
    // Drops entries left from an earlier decode into the same record; a count of zero leaves the
    // list empty.
    record.movedFaces.resize(movedFaceCount);
    for (int32_t& slot : record.movedFaces) slot = in.Index(wide);
    return true;
}

} // namespace vistrel
