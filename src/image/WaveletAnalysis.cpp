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
    // First guess: predict each odd sample from the even samples as the decoder will have
    // them, twice, since the update moves the evens with the details.
    std::vector<int32_t> evens(low, low + hw + 1);
    for (int round = 0; round < 3; ++round) {
        for (int32_t j = 0; j < hw; ++j)
            detail[j] = QuantizeDetail(target[2 * j + 1] - (evens[j] + evens[j + 1]) / 2, g);
        if (round == 2) break;
        for (int32_t j = 1; j <= hw - 2; ++j)
            evens[j] = ClampToByte(low[j] - ((int64_t{detail[j - 1]} + detail[j]) * g) / 4);
    }

    // Then a local search: the even samples inherit the coarser level's errors and have no
    // detail of their own, but the update lets neighbouring details pull them back. Each
    // detail moves by one step when that lowers the squared error of the samples it reaches.
    auto even = [&](int32_t i) -> int64_t {
        if (i < 1 || i > hw - 2) return low[i];
        return ClampToByte(low[i] - ((int64_t{detail[i - 1]} + detail[i]) * g) / 4);
    };
    auto odd = [&](int32_t i) -> int64_t { return ClampToByte((even(i) + even(i + 1)) / 2 + int64_t{detail[i]} * g); };
    auto windowError = [&](int32_t j) {
        int64_t sum = 0;
        for (int32_t i = std::max(j - 1, 0); i <= std::min(j + 1, hw - 1); ++i) {
            const int64_t e = odd(i) - target[2 * i + 1];
            sum += e * e;
        }
        for (int32_t i = j; i <= j + 1; ++i) {
            const int64_t e = even(i) - target[2 * i];
            sum += e * e;
        }
        return sum;
    };
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (int32_t j = 0; j < hw; ++j) {
            const int32_t original = detail[j];
            int32_t best = original;
            int64_t bestError = windowError(j);
            for (int32_t candidate : {original - 1, original + 1}) {
                if (candidate < -128 || candidate > 127) continue;
                detail[j] = candidate;
                const int64_t error = windowError(j);
                if (error < bestError) {
                    bestError = error;
                    best = candidate;
                }
            }
            detail[j] = best;
        }
    }
}

} // namespace vistrel
