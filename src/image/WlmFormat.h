#pragma once
// The WLM image file layout: the 40-byte file header, the 16-byte header of a refinement
// level, the limits a reader enforces, the size arithmetic shared by the decoder and the
// encoder, and the kinds of problem either reports (WlmProblem).
//
// A WLM file is read strictly front to back:
//   WlmHeader (40 bytes)
//   level 0:        L, coded block (baseWidth x baseHeight x 3 bytes: Y, I, Q), trailer
//   level k = 1..N: WlmLevelHeader, L1, L2, luma block, chroma block, trailer
// All integers are 32-bit little-endian and non-negative. A trailer holds the working-buffer
// size of the next level; the last level's trailer may be missing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// What was wrong with a WLM file, or with an image or option given to the encoder, one
// kind per message, so the caller can word it in the user's language. The comment of each
// kind lists its details, in order: decimal numbers, or a file path.
// The order is the order of the texts in the string table: append only.
enum class WlmProblem {
    // The file header.
    HeaderTruncated,          // (no details)
    NotAWlmFile,              // magic found, magic expected
    WidthNegative,            // the field as an unsigned number (so are the other ...Negative)
    HeightNegative,           // value
    BaseWidthNegative,        // value
    BaseHeightNegative,       // value
    LevelCountNegative,       // value
    QuantFactorNegative,      // value
    BaseBufferSizeNegative,   // value
    WidthOutOfRange,          // width, kWlmMaxDimension
    HeightOutOfRange,         // height, kWlmMaxDimension
    BaseWidthOutOfRange,      // base width
    BaseHeightOutOfRange,     // base height
    BaseSmallerWithoutLevels, // (no details)
    BaseBufferTooSmall,       // base working-buffer size
    CannotAllocateImage,      // width, height
    // The level records.
    LevelsCannotFit,          // levels left, bytes left
    TextureNotImageSize,      // (no details)
    AllLevelsDecoded,         // (no details)
    BaseLevelBufferTooSmall,  // working-buffer size
    BaseByteCountMissing,     // (no details)
    BaseByteCountNegative,    // value
    BaseBlockStartMissing,    // (no details)
    BaseBlockTruncated,       // byte offset of the block, row
    TrailerMissing,           // (no details)
    TrailerNegative,          // value
    LevelWidthMissing,        // (no details)
    LevelWidthNegative,       // value
    LevelHeightMissing,       // (no details)
    LevelHeightNegative,      // value
    LumaPackedSizeMissing,    // (no details)
    LumaPackedSizeNegative,   // value
    ChromaPackedSizeMissing,  // (no details)
    ChromaPackedSizeNegative, // value
    LevelSizeOutsideImage,    // width, height
    LevelSizeNotDoubled,      // width, height, previous width, previous height
    LastLevelSizeNotImage,    // width, height
    LumaPackedSizeTooLarge,   // packed size, coefficient count
    ChromaPackedSizeTooLarge, // packed size, coefficient count
    LevelBufferTooSmall,      // working-buffer size, bytes needed
    LumaByteCountMissing,     // (no details)
    LumaByteCountNegative,    // value
    ChromaByteCountMissing,   // (no details)
    ChromaByteCountNegative,  // value
    LumaBlockTruncated,       // byte offset of the block
    ChromaBlockTruncated,     // byte offset of the block
    LumaZeroRunsOverflow,     // (no details; nor have the five that follow)
    LumaLiteralPastStream,
    LumaStreamShort,
    ChromaZeroRunsOverflow,
    ChromaLiteralPastStream,
    ChromaStreamShort,
    // The encoder.
    ImageWithoutRgbRows,        // (no details)
    ImageTooLarge,              // kWlmMaxDimension
    LevelCountOutOfRange,       // kWlmMaxLevelCount
    QuantFactorOutOfRange,      // kWlmMaxQuantFactor
    CannotAllocateWorkingImage, // (no details)
    CannotCreateFile,           // path
    CannotWriteFile,            // path
};
constexpr int kWlmProblemCount = static_cast<int>(WlmProblem::CannotWriteFile) + 1;

// A problem and its details as one line for logs and test failures, e.g.
// "WLM problem 35 (5, 3, 2, 2)". Not meant for users: they get the string table's text.
std::string DescribeWlmProblem(WlmProblem problem, const std::vector<std::string>& details);

// Why a file was refused: what was wrong, the byte offset in the file where it was found,
// and the level (-1 for the file header).
struct WlmError {
    WlmProblem problem = WlmProblem::HeaderTruncated;
    std::vector<std::string> details;
    uint64_t offset = 0;
    int32_t level = -1;

    // DescribeWlmProblem and the place: "... (level 1, byte offset 120)".
    std::string ToString() const;
};

// Bytes of the working buffer of level 0, as the header must state it (64-bit: never wraps).
int64_t BaseBufferSize(int32_t baseWidth, int32_t baseHeight);

// Checks a header's fields against each other and against kWlmMaxDimension; fills `error`
// (offset = the offending field's offset in the header) and returns false when refused.
bool ValidateWlmHeader(const WlmHeader& header, WlmError& error);

// Checks that the bytes after the header can hold the levels the header announces (a
// byte count for the base and the base block it counts, and at least a 16-byte header and
// two byte counts for each refinement level), so that nothing is allocated for an image
// whose data is not there. False with LevelsCannotFit, BaseByteCountMissing or
// BaseBlockTruncated (level 0) otherwise.
bool CheckWlmLevelsCanFit(const WlmHeader& header, std::span<const uint8_t> afterHeader, WlmError& error);

// The most bytes a valid file with this header can take: every level's fields and
// trailer, and its coded blocks at two bytes a symbol (an adaptive coder with 16-bit
// ranges never spends more). A download that grows past this is not a WLM file.
uint64_t WlmFileSizeBound(const WlmHeader& header);

// Number of detail positions c of a refinement level of w x h pixels: everything outside
// the top-left ceil(w/2) x ceil(h/2) region, which holds the previous level.
int64_t LevelCoefficientCount(int32_t w, int32_t h);

// The detail step g of a refinement level of w x h pixels in a file with `header`.
// Empty when w and h are both 1 or 2: such a level has no detail in either direction, its
// transform does nothing, and no step is needed. 64-bit, so a large quantFactor cannot wrap.
std::optional<int64_t> LevelWeight(const WlmHeader& header, int32_t w, int32_t h);

} // namespace vistrel
