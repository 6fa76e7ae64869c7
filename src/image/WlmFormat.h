#pragma once
// The WLM image file layout: the 40-byte file header, the 16-byte header of a refinement
// level, the limits a reader enforces, and the size arithmetic shared by the decoder and
// the encoder.
//
// A WLM file is read strictly front to back:
//   WlmHeader (40 bytes)
//   level 0:        L, coded block (baseWidth x baseHeight x 3 bytes: Y, I, Q), trailer
//   level k = 1..N: WlmLevelHeader, L1, L2, luma block, chroma block, trailer
// All integers are 32-bit little-endian and non-negative. A trailer holds the working-buffer
// size of the next level; the last level's trailer may be missing.

#include <cstdint>
#include <optional>
#include <string>

namespace vistrel {

constexpr uint32_t kWlmMagic = 9171; // 0x000023D3
constexpr size_t kWlmHeaderSize = 40;
constexpr size_t kWlmLevelHeaderSize = 16;
// Widest and tallest image a reader accepts: a 40-byte header could otherwise ask for
// gigabytes before a single pixel has arrived (16384 x 16384 x 3 bytes = 768 MiB at most).
constexpr int32_t kWlmMaxDimension = 16384;

struct WlmHeader {
    int32_t width = 0;          // the finished image
    int32_t height = 0;
    int32_t baseWidth = 0;      // level 0
    int32_t baseHeight = 0;
    int32_t levelCount = 0;     // refinement levels after level 0
    int32_t quantFactor = 0;    // F: growth of the detail step towards the finest level
    int32_t baseBufferSize = 0; // baseWidth x baseHeight x 3 + 4
};

struct WlmLevelHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lumaPackedSize = 0;   // N1
    int32_t chromaPackedSize = 0; // N2
};

// Why a file was refused: what was wrong, the byte offset in the file where it was found,
// and the level (-1 for the file header).
struct WlmError {
    std::string what;
    uint64_t offset = 0;
    int32_t level = -1;

    std::string ToString() const;
};

// Bytes of the working buffer of level 0, as the header must state it (64-bit: never wraps).
int64_t BaseBufferSize(int32_t baseWidth, int32_t baseHeight);

// Checks a header's fields against each other and against kWlmMaxDimension; fills `error`
// (offset = the offending field's offset in the header) and returns false when refused.
bool ValidateWlmHeader(const WlmHeader& header, WlmError& error);

// Number of detail positions c of a refinement level of w x h pixels: everything outside
// the top-left ceil(w/2) x ceil(h/2) region, which holds the previous level.
int64_t LevelCoefficientCount(int32_t w, int32_t h);

// The detail step g of a refinement level of w x h pixels in a file with `header`.
// Empty when w and h are both 1 or 2: such a level has no detail in either direction, its
// transform does nothing, and no step is needed. 64-bit, so a large quantFactor cannot wrap.
std::optional<int64_t> LevelWeight(const WlmHeader& header, int32_t w, int32_t h);

} // namespace vistrel
