#pragma once
// Reading WLM files: the header, one level at a time (as a download drives it once the
// whole file is in its cache), or a whole file at once.
//
// Safe for untrusted input. Every size is checked, in 64-bit arithmetic, before anything
// is allocated or written: the image against kWlmMaxDimension, the base and every level
// against the image and against the level before it (each level is twice the previous,
// rounded up, and the last one is the image), the packed sizes against the level's
// coefficient count, the working-buffer sizes against the bytes they must hold, the zero
// runs against the coefficient arrays. A refused file gets a WlmError (the WlmProblem and
// its details, byte offset, level); no read or write leaves any buffer, and decoding
// always ends.

#include <cstdint>
#include <span>
#include <vector>

#include "image/WlmByteSource.h"
#include "image/WlmFormat.h"
#include "scene/Texture.h"

namespace vistrel {

// Reads the 40-byte header at the cursor and validates it (ValidateWlmHeader). On false
// `error` says why; the cursor is then unspecified.
bool ReadWlmHeader(WlmByteSource& source, WlmHeader& header, WlmError& error);

// What one decoded level record held, for `vistrel wlm info` and for tests.
struct WlmLevelRecord {
    int32_t level = 0;
    int32_t width = 0, height = 0;
    int32_t lumaPackedSize = 0, chromaPackedSize = 0; // refinement levels only
    int32_t lumaByteCount = 0, chromaByteCount = 0;   // stored L (L1, L2); base: lumaByteCount
    uint64_t offset = 0;    // where the record starts in the file
    uint64_t byteCount = 0; // bytes of the record, trailer included
};

// Where the decoding of one file stands: the next level to decode, the working-buffer size
// that level must fit in (the previous level's trailer), the size of the level last decoded.
struct WlmDecodeState {
    WlmHeader header;
    int64_t levelBufferSize = 0;
    int32_t levelIndex = 0;
    int32_t levelWidth = 0;
    int32_t levelHeight = 0;
    std::vector<WlmLevelRecord> records; // one per decoded level

    explicit WlmDecodeState(const WlmHeader& fileHeader)
        : header(fileHeader), levelBufferSize(fileHeader.baseBufferSize) {}
    bool finished() const { return levelIndex > header.levelCount; }
};

// Decodes level state.levelIndex from the cursor into the texture's rows (Y, I, Q bytes)
// and advances the state: levelIndex + 1, levelWidth/levelHeight, levelBufferSize = the
// trailer. A refinement level's bytes are placed, not yet transformed: SynthesizeLevel
// follows. The texture must have complete rows of 3 bytes at the header's width x height.
// On false `error` says why; the texture's rows may then hold a partial level.
bool DecodeLevel(Texture& texture, WlmByteSource& source, WlmDecodeState& state, WlmError& error);

// Decodes every remaining level and its inverse transform into a texture allocated at the
// header's size (normally filled with 127, neutral grey in YIQ). Colours stay Y, I, Q. On
// false the texture is filled with 127 again, so no partial image is left behind.
bool DecodeWlmLevels(Texture& texture, WlmByteSource& source, WlmDecodeState& state, WlmError& error);

// A whole file to an RGB texture: header, Allocate, Fill(127), every level, ConvertYiqToRgb.
// On false the texture is left grey or without rows, and `error` says why.
// `records`, when given, receives one entry per decoded level.
bool DecodeWlm(std::span<const uint8_t> file, Texture& texture, WlmError& error,
               std::vector<WlmLevelRecord>* records = nullptr);

} // namespace vistrel
