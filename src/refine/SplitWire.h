#pragma once
// The wire form of a vertex-split record's payload: the 50 + 2n byte narrow form
// (16-bit slot indices) and the 70 + 4n byte wide form (32-bit slot indices) that
// follow the 10-byte record head. All values are little-endian.

#include "scene/SplitRecords.h"

#include <cstdint>
#include <span>

namespace vistrel {

// Bytes of a payload with `movedFaceCount` moved faces in the given form. Never
// overflows: the count is 16-bit, so the result is below 2^19.
int64_t SplitPayloadBytes(uint16_t movedFaceCount, bool wide);

// Decodes a payload of exactly SplitPayloadBytes(movedFaceCount, wide) bytes into
// `record` (its chain links are left alone). Narrow indices are widened without sign,
// so 65535 stays 65535. Returns false, with `record` untouched, when the size is
// anything else. The values are not checked against any mesh here; see SplitChecks.h.
bool DecodeSplitPayload(std::span<const uint8_t> payload, uint16_t movedFaceCount, bool wide,
                        VertexSplit& record);

} // namespace vistrel
