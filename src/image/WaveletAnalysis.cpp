// Forward 5/3 lifting for our WLM encoder (see the header). Integer steps mirror the
// decoder's: divisions truncate towards zero, results are clamped to a byte.

#include "image/WaveletAnalysis.h"

#include <algorithm>
#include <vector>

namespace vistrel {

namespace {

int32_t ClampToByte(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); }

// The detail byte for a residual: residual / g rounded to nearest, within a signed byte.
int32_t QuantizeDetail(int64_t residual, int64_t g) {
    if (g <= 0) return 0;
    const int64_t magnitude = ((residual < 0 ? -residual : residual) + g / 2) / g;
    return static_cast<int32_t>(std::clamp<int64_t>(residual < 0 ? -magnitude : magnitude, -128, 127));
}

} // namespace

void AnalyzeLowBand(const int32_t* line, int32_t hw, int32_t* low) {
    // Predict: the detail of each odd sample against the mean of its even neighbours.
    std::vector<int32_t> detail(static_cast<size_t>(hw));
    for (int32_t j = 0; j < hw; ++j) detail[j] = line[2 * j + 1] - (line[2 * j] + line[2 * j + 2]) / 2;
    // Update: inner even samples take a quarter of the neighbouring details, so the low
    // band is a smoothed half-size line rather than a plain subsampling.
    for (int32_t j = 0; j <= hw; ++j) low[j] = line[2 * j];
    for (int32_t j = 1; j <= hw - 2; ++j) low[j] = ClampToByte(line[2 * j] + (detail[j - 1] + detail[j]) / 4);
}

void FitDetailLine(const int32_t* target, const int32_t* low, int32_t hw, int64_t g, int32_t* detail) {
    std::vector<int32_t> evens(low, low + hw + 1);
    for (int round = 0; round < 3; ++round) {
        // Predict from the even samples as the decoder will have them.
        for (int32_t j = 0; j < hw; ++j)
            detail[j] = QuantizeDetail(target[2 * j + 1] - (evens[j] + evens[j + 1]) / 2, g);
        if (round == 2) break;
        // The decoder's undo of the update with these details.
        for (int32_t j = 1; j <= hw - 2; ++j)
            evens[j] = ClampToByte(low[j] - ((int64_t{detail[j - 1]} + detail[j]) * g) / 4);
    }
}

} // namespace vistrel
