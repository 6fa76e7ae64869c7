// Inverse 5/3 lifting of WLM refinement levels (see the header).
//
// Every channel byte of a pixel is transformed on its own, so the level is worked on as
// lanes of bytes: in the row pass the lanes are the three channels of the pixels of one
// row, in the column pass every byte of a row is a lane of its own and whole rows are
// processed at once. The lane loops are plain element-wise arithmetic the compiler turns
// into SIMD; the results are those of SynthesizeLine, bit for bit.

#include "image/WaveletSynthesis.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/TextureOps.h"

namespace vistrel {

namespace {

int32_t ClampToByte(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); }

// Odd extent of a dimension: an even one leaves its last sample out of the transform.
int32_t OddExtent(int32_t n) { return (n % 2 == 1) ? n : n - 1; }

// A step beyond +-1024 changes no result: any non-zero detail then moves a sample by at
// least 256 and the clamp decides alone, in the direction of the step's sign. Capping it
// keeps every product inside 32 bits.
constexpr int32_t kStepCap = 1024;
// Up to this step every intermediate value fits in 16 bits: (d0 + d1) x g stays within
// 256 x 127 and d x g + 255 within 128 x 127 + 255.
constexpr int32_t kNarrowStepLimit = 127;

// Lane arithmetic in type Wide (int16_t or int32_t, chosen so nothing overflows). The
// truncating divisions and the clamps are those of SynthesizeLine.
template <typename Wide>
inline uint8_t UpdatedEven(uint8_t low, uint8_t detailBefore, uint8_t detailAfter, Wide g) {
    const Wide sum = static_cast<Wide>(static_cast<int8_t>(detailBefore) + static_cast<int8_t>(detailAfter));
    const Wide v = static_cast<Wide>(low - static_cast<Wide>(static_cast<Wide>(sum * g) / 4));
    return static_cast<uint8_t>(std::clamp<Wide>(v, 0, 255));
}

template <typename Wide>
inline uint8_t PredictedOdd(uint8_t evenBefore, uint8_t evenAfter, uint8_t detail, Wide g) {
    const Wide average = static_cast<Wide>((evenBefore + evenAfter) >> 1);
    const Wide v = static_cast<Wide>(average + static_cast<Wide>(static_cast<int8_t>(detail) * g));
    return static_cast<uint8_t>(std::clamp<Wide>(v, 0, 255));
}

template <typename Wide>
void UpdateLanes(const uint8_t* low, const uint8_t* detailBefore, const uint8_t* detailAfter, size_t n, Wide g,
                 uint8_t* out) {
    for (size_t t = 0; t < n; ++t) out[t] = UpdatedEven<Wide>(low[t], detailBefore[t], detailAfter[t], g);
}

template <typename Wide>
void PredictLanes(const uint8_t* evenBefore, const uint8_t* evenAfter, const uint8_t* detail, size_t n, Wide g,
                  uint8_t* out) {
    for (size_t t = 0; t < n; ++t) out[t] = PredictedOdd<Wide>(evenBefore[t], evenAfter[t], detail[t], g);
}

// One row of the vertical low band, its three channels at once: the low band is the
// first hw + 1 pixels, the detail the next hw. `evens` and `odds` are line buffers of
// 3 (hw + 1) and 3 hw bytes.
template <typename Wide>
void SynthesizeRow(uint8_t* row, int32_t hw, Wide g, uint8_t* evens, uint8_t* odds) {
    const size_t lowBytes = 3 * static_cast<size_t>(hw + 1), detailBytes = 3 * static_cast<size_t>(hw);
    const uint8_t* detail = row + lowBytes;
    // The evens j = 1 .. hw - 2 are updated from details j - 1 and j; the others stay.
    std::memcpy(evens, row, lowBytes);
    if (hw >= 3) UpdateLanes<Wide>(row + 3, detail, detail + 3, 3 * static_cast<size_t>(hw - 2), g, evens + 3);
    PredictLanes<Wide>(evens, evens + 3, detail, detailBytes, g, odds);
    // Interleave: pixel 2j is even j, pixel 2j + 1 is odd j.
    uint8_t* out = row;
    for (int32_t j = 0; j < hw; ++j, out += 6) {
        std::memcpy(out, evens + 3 * j, 3);
        std::memcpy(out + 3, odds + 3 * j, 3);
    }
    std::memcpy(out, evens + 3 * hw, 3);
}

// The column pass over one strip of `lanes` bytes of rows 0 .. 2 hh, in place. Output
// rows are written top to bottom; the low rows they overwrite are copied to `lowCopy`
// first ((hh + 1) x lanes bytes). A detail row is read before the row it lies in is
// written: detail j sits in row hh + 1 + j, and by the time it is needed only rows up
// to 2 j have been written.
template <typename Wide>
void SynthesizeColumnStrip(uint8_t* top, size_t rowBytes, int32_t hh, size_t lanes, Wide g, uint8_t* lowCopy) {
    auto row = [&](int32_t r) { return top + static_cast<size_t>(r) * rowBytes; };
    auto low = [&](int32_t j) { return lowCopy + static_cast<size_t>(j) * lanes; };
    auto detail = [&](int32_t j) { return row(hh + 1 + j); };
    for (int32_t j = 0; j <= hh; ++j) std::memcpy(low(j), row(j), lanes);
    // Row 0 is even 0, never updated: it already holds low 0.
    for (int32_t j = 0; j < hh; ++j) {
        // Even j + 1 (updated unless it is one of the last two) goes to a scratch row
        // first: row 2 j + 2 may still hold detail j, which the odd row needs.
        uint8_t* nextEven = row(2 * j + 2);
        uint8_t* scratch = lowCopy + static_cast<size_t>(j) * lanes; // low j is no longer needed
        const int32_t e = j + 1;
        if (e <= hh - 2)
            UpdateLanes<Wide>(low(e), detail(e - 1), detail(e), lanes, g, scratch);
        else
            std::memcpy(scratch, low(e), lanes);
        PredictLanes<Wide>(row(2 * j), scratch, detail(j), lanes, g, row(2 * j + 1));
        std::memcpy(nextEven, scratch, lanes);
    }
}

// Lane count of one column strip: wide enough for long SIMD runs, small enough that the
// strip's copy of the low rows stays in the cache.
constexpr size_t kStripBytes = 768;

template <typename Wide>
void SynthesizeLevelWith(Texture& texture, int32_t oddWidth, int32_t oddHeight, Wide g) {
    const int32_t hw = oddWidth / 2, hh = oddHeight / 2;
    const size_t rowBytes = static_cast<size_t>(texture.width) * 3;
    if (hw > 0) {
        std::vector<uint8_t> evens(3 * static_cast<size_t>(hw + 1)), odds(3 * static_cast<size_t>(hw));
        for (int32_t r = 0; r <= hh; ++r) SynthesizeRow<Wide>(texture.row(r), hw, g, evens.data(), odds.data());
    }
    if (hh > 0) {
        const size_t laneCount = 3 * static_cast<size_t>(oddWidth);
        const size_t stripBytes = std::min(laneCount, kStripBytes);
        std::vector<uint8_t> lowCopy(static_cast<size_t>(hh + 1) * stripBytes);
        for (size_t first = 0; first < laneCount; first += stripBytes)
            SynthesizeColumnStrip<Wide>(texture.pixels.data() + first, rowBytes, hh,
                                        std::min(stripBytes, laneCount - first), g, lowCopy.data());
    }
}

} // namespace

void SynthesizeLine(const int32_t* low, const int32_t* detail, int32_t hw, int64_t g, int32_t* out) {
    // Spread the low band over the even positions.
    for (int32_t j = 0; j <= hw; ++j) out[2 * j] = low[j];

    // Undo the update on the inner even samples; the two at each end are never updated.
    for (int32_t j = 1; j <= hw - 2; ++j)
        out[2 * j] = ClampToByte(out[2 * j] - ((int64_t{detail[j - 1]} + detail[j]) * g) / 4);

    // Predict each odd sample from its updated neighbours and add its scaled detail.
    for (int32_t j = 0; j < hw; ++j)
        out[2 * j + 1] = ClampToByte((out[2 * j] + out[2 * j + 2]) / 2 + int64_t{detail[j]} * g);
}

void SynthesizeLevel(Texture& texture, int32_t w, int32_t h, int64_t g) {
    if (!HasCompleteRows(texture) || texture.bytesPerPixel != 3) return;
    if (w < 1 || h < 1 || w > texture.width || h > texture.height) return;
    const int32_t oddWidth = OddExtent(w), oddHeight = OddExtent(h);
    const int32_t step = static_cast<int32_t>(std::clamp<int64_t>(g, -kStepCap, kStepCap));
    if (step >= -kNarrowStepLimit && step <= kNarrowStepLimit)
        SynthesizeLevelWith<int16_t>(texture, oddWidth, oddHeight, static_cast<int16_t>(step));
    else
        SynthesizeLevelWith<int32_t>(texture, oddWidth, oddHeight, step);
}

} // namespace vistrel
