#pragma once
// The layout of a 3DP file, in one place for the parser, the writer and the download
// that watches a stream arrive. The file is one chunk (type 2604) holding the scene
// chunk (type 1), whose fixed fields are followed by the sub-chunks 2 to 5, and the
// split-stream chunk (type 6): its split total, then the split records back to back
// (their head and payload are in refine/SplitWire.h).
//
//   offset 0   2604, the file's signature      offset 2      file length
//   offset 6   1, the scene chunk              offset 8      scene chunk length H
//   offset 12  bounds, flags, colours (51 bytes), then the sub-chunks
//   offset 6+H 6, the split-stream chunk, its length, then totalSplits (int32)
//   offset 16+H the split records

#include <cstdint>

namespace vistrel {

enum ChunkType3dp : uint16_t {
    kSceneChunk = 1,
    kCamerasChunk = 2,
    kLightsChunk = 3,
    kMaterialsChunk = 4,
    kObjectsChunk = 5,
    kSplitStreamChunk = 6,
    kFileChunk = 2604, // the outermost chunk
};
inline constexpr uint16_t k3dpSignature = kFileChunk;

inline constexpr int kSceneChunkOffset = 6;   // after the outer type (2) and length (4)
inline constexpr int kSceneLengthOffset = 8;  // the scene chunk's length H
inline constexpr int kSceneHeaderEnd = 12;    // where the scene chunk's fixed fields start
inline constexpr int32_t kMinSceneChunkLength = 57; // header, bounds, flags and colours
// The split records start at H + 16: the 6 bytes before the scene chunk, its H bytes,
// and the split-stream chunk's type, length and totalSplits (10). A stream's base scene
// is read once that much has arrived.
inline constexpr int kSplitTotalBytes = 16;

// Tag bytes of vertex and face slots; any other tag is an empty slot.
inline constexpr uint8_t kVertexPresent = 1;
inline constexpr uint8_t kFaceWide = 1;   // 32-bit vertex indices and neighbour references
inline constexpr uint8_t kFaceNarrow = 2; // 16-bit, unsigned
inline constexpr uint8_t kSlotEmpty = 0;  // what the writer uses for an empty slot
inline constexpr uint64_t kWideFaceBytes = 3 * (4 + 4) + 2 + 2;
inline constexpr uint64_t kNarrowFaceBytes = 3 * (2 + 2) + 2 + 2;
inline constexpr uint64_t kGroupRecordBytes = 7 * 4;

} // namespace vistrel
