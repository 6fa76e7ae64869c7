// Inverse 5/3 lifting of WLM refinement levels (see the header).

#include "image/WaveletSynthesis.h"

#include <algorithm>
#include <vector>

#include "image/TextureOps.h"

namespace vistrel {

namespace {

int32_t ClampToByte(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); }

// Odd extent of a dimension: an even one leaves its last sample out of the transform.
int32_t OddExtent(int32_t n) { return (n % 2 == 1) ? n : n - 1; }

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
    const int32_t hw = oddWidth / 2, hh = oddHeight / 2;
    const size_t rowBytes = static_cast<size_t>(texture.width) * 3;
    const int32_t longest = std::max(oddWidth, oddHeight);
    std::vector<int32_t> low(static_cast<size_t>(longest)), detail(static_cast<size_t>(longest)),
        line(static_cast<size_t>(longest));

    // Row pass over the rows of the vertical low band, columns 0 .. oddWidth - 1.
    if (hw > 0) {
        for (int32_t r = 0; r <= hh; ++r) {
            uint8_t* row = texture.row(r);
            for (int channel = 0; channel < 3; ++channel) {
                for (int32_t j = 0; j <= hw; ++j) low[j] = row[3 * j + channel];
                for (int32_t k = 0; k < hw; ++k) detail[k] = static_cast<int8_t>(row[3 * (hw + 1 + k) + channel]);
                SynthesizeLine(low.data(), detail.data(), hw, g, line.data());
                for (int32_t i = 0; i < oddWidth; ++i) row[3 * i + channel] = static_cast<uint8_t>(line[i]);
            }
        }
    }

    // Column pass over columns 0 .. oddWidth - 1, rows 0 .. oddHeight - 1.
    if (hh > 0) {
        uint8_t* top = texture.pixels.data();
        for (int32_t x = 0; x < oddWidth; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                uint8_t* column = top + 3 * static_cast<size_t>(x) + channel;
                for (int32_t j = 0; j <= hh; ++j) low[j] = column[j * rowBytes];
                for (int32_t k = 0; k < hh; ++k) detail[k] = static_cast<int8_t>(column[(hh + 1 + k) * rowBytes]);
                SynthesizeLine(low.data(), detail.data(), hh, g, line.data());
                for (int32_t i = 0; i < oddHeight; ++i) column[i * rowBytes] = static_cast<uint8_t>(line[i]);
            }
        }
    }
}

} // namespace vistrel
