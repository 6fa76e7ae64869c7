#pragma once
// The wire form of a vertex-split record's payload: the 50 + 2n byte narrow form
// (16-bit slot indices) and the 70 + 4n byte wide form (32-bit slot indices) that
// follow the 10-byte record head. All values are little-endian.

#include "scene/LittleEndian.h"
#include "scene/SplitRecords.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vistrel {

// The fixed head before every payload: which object and group the record refines, and
// how many faces it moves (the payload's size follows from that and the object's form).
inline constexpr int kSplitHeadBytes = 10;
struct SplitRecordHead {
    int32_t objectIndex = 0;
    int32_t groupIndex = 0;
    uint16_t movedFaceCount = 0;
};

// `bytes` holds at least kSplitHeadBytes. Inline: it runs several times for every record.
inline SplitRecordHead ReadSplitRecordHead(const uint8_t* bytes) {
    return {static_cast<int32_t>(ReadLittle32(bytes)), static_cast<int32_t>(ReadLittle32(bytes + 4)),
            ReadLittle16(bytes + 8)};
}

// Bytes of a payload with `movedFaceCount` moved faces in the given form. Never
// overflows: the count is 16-bit, so the result is below 2^19.
int64_t SplitPayloadBytes(uint16_t movedFaceCount, bool wide);

// Decodes a payload of exactly SplitPayloadBytes(movedFaceCount, wide) bytes into
// `record` (its chain links are left alone). Narrow indices are widened without sign,
// so 65535 stays 65535. Returns false, with `record` untouched, when the size is
// anything else. The values are not checked against any mesh here; see SplitChecks.h.
bool DecodeSplitPayload(std::span<const uint8_t> payload, uint16_t movedFaceCount, bool wide,
                        VertexSplit& record);

// The whole record, head and payload, as the stream carries it: the inverse of
// ReadSplitRecordHead and DecodeSplitPayload. Appends to `out`.
void EncodeSplitRecord(int32_t objectIndex, int32_t groupIndex, const VertexSplit& record, bool wide,
                       std::vector<uint8_t>& out);

// The slot indices of a payload follow its 30 bytes of values: the split, new, left and
// right vertices, then the left and right faces, the four outer faces and the moved faces.
inline constexpr size_t kSplitValueBytes = 30;
inline constexpr size_t kSplitVertexIndices = 4;
inline constexpr size_t kSplitFixedIndices = 10;
// Where the slots of the elements a split adds lie among them.
inline constexpr size_t kSplitNewVertexPosition = 1;
inline constexpr size_t kSplitLeftFacePosition = 4;
inline constexpr size_t kSplitRightFacePosition = 5;
inline constexpr size_t kSplitLeftOuterPosition = 6; // leftOuter 0, whose group the new faces take

// The `position`-th slot index of a payload (0 the split vertex, kSplitFixedIndices the
// first moved face), read from its bytes without decoding the rest, for callers that need
// only the slots a record names. The caller has checked the payload's size.
inline int32_t PayloadSlotIndex(std::span<const uint8_t> payload, size_t position, bool wide) {
    // Narrow values are unsigned: no sign extension.
    const uint8_t* const indices = payload.data() + kSplitValueBytes;
    return wide ? static_cast<int32_t>(ReadLittle32(indices + 4 * position)) : ReadLittle16(indices + 2 * position);
}

} // namespace vistrel
