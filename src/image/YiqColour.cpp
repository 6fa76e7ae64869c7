// YIQ <-> RGB for WLM images (see the header).

#include "image/YiqColour.h"

#include <algorithm>
#include <cmath>

#include "image/TextureOps.h"

namespace vistrel {

namespace {

// The contrast mapping: ((v - 127) x 3) / 2 + 127, clamped.
uint8_t Stretch(int32_t v) { return static_cast<uint8_t>(std::clamp(((v - 127) * 3) / 2 + 127, 0, 255)); }

uint8_t RoundToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

std::array<uint8_t, 3> YiqToRgb(uint8_t yByte, uint8_t iByte, uint8_t qByte) {
    const int32_t y = yByte;
    // A byte of 127 means no colour: i and q become 0 and the three channels are equal. Bytes
    // (100, 127, 127) give 100 in each, which Stretch turns into -81 / 2 + 127 = 87. The integer
    // divisions truncate towards zero.
    const int32_t i = (166 * (int32_t{iByte} - 127)) / 127;
    const int32_t q = (148 * (int32_t{qByte} - 127)) / 127;
    const int32_t r0 = y + (956 * i + 621 * q) / 1000;
    const int32_t g0 = y - (272 * i + 647 * q) / 1000;
    const int32_t b0 = y + (1703 * q - 1106 * i) / 1000;
    return {Stretch(r0), Stretch(g0), Stretch(b0)};
}

namespace {

// ConvertYiqToRgb by tables, the same results as YiqToRgb: each channel is
// Stretch(Y + d), where d depends on (I', Q') only. `offsets` holds the three d of every
// (I', Q') pair, each biased by kOffsetBias into 10 bits; `stretched` is Stretch over every
// Y + d the pairs can give.
class YiqTables {
public:
    YiqTables() {
        for (int32_t v = 0; v < kStretchSize; ++v) stretched_[v] = Stretch(v - kOffsetBias);
        for (int32_t iByte = 0; iByte < 256; ++iByte)
            for (int32_t qByte = 0; qByte < 256; ++qByte) {
                const int32_t i = (166 * (iByte - 127)) / 127, q = (148 * (qByte - 127)) / 127;
                const int32_t r = (956 * i + 621 * q) / 1000, g = -((272 * i + 647 * q) / 1000),
                              b = (1703 * q - 1106 * i) / 1000;
                offsets_[iByte << 8 | qByte] = Bias(r) | Bias(g) << 10 | Bias(b) << 20;
            }
    }

    void Convert(uint8_t* p) const {
        const uint32_t d = offsets_[p[1] << 8 | p[2]];
        const uint8_t* s = stretched_.data() + p[0];
        p[0] = s[d & 1023];
        p[1] = s[(d >> 10) & 1023];
        p[2] = s[d >> 20];
    }

private:
    static constexpr int32_t kOffsetBias = 512; // |d| stays below 256
    static constexpr int32_t kStretchSize = 256 + 1024;
    static uint32_t Bias(int32_t d) { return static_cast<uint32_t>(d + kOffsetBias); }

    std::array<uint32_t, 256 * 256> offsets_{};
    std::array<uint8_t, kStretchSize> stretched_{};
};

} // namespace

void ConvertYiqToRgb(Texture& texture) {
    if (!HasCompleteRows(texture) || texture.bytesPerPixel != 3) return;
    static const YiqTables tables;
    const size_t pixelCount = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height);
    uint8_t* p = texture.pixels.data();
    for (size_t n = 0; n < pixelCount; ++n, p += 3) tables.Convert(p);
}

std::array<uint8_t, 3> RgbToYiq(uint8_t r, uint8_t g, uint8_t b) {
    // Undo the contrast stretch, then the YIQ matrix, then the byte scaling of I and Q.
    const double rs = (r - 127) * 2.0 / 3.0 + 127, gs = (g - 127) * 2.0 / 3.0 + 127,
                 bs = (b - 127) * 2.0 / 3.0 + 127;
    const double y = 0.299 * rs + 0.587 * gs + 0.114 * bs;
    const double i = 0.596 * rs - 0.274 * gs - 0.322 * bs;
    const double q = 0.211 * rs - 0.523 * gs + 0.312 * bs;
    const std::array<uint8_t, 3> guess = {RoundToByte(y), RoundToByte(i * 127.0 / 166.0 + 127),
                                          RoundToByte(q * 127.0 / 148.0 + 127)};

    // The integer decoder truncates at several steps: search the 27 neighbours.
    std::array<uint8_t, 3> best = guess;
    // The guess itself is among the candidates, so at least one replaces this starting value. The
    // largest possible error, 3 x 255 x 255 = 195075, fits easily.
    int32_t bestError = INT32_MAX;
    for (int dy = -1; dy <= 1; ++dy)
        for (int di = -1; di <= 1; ++di)
            for (int dq = -1; dq <= 1; ++dq) {
                const int32_t cy = guess[0] + dy, ci = guess[1] + di, cq = guess[2] + dq;
                // Without this skip the casts below would wrap, turning 256 into 0.
                if (cy < 0 || cy > 255 || ci < 0 || ci > 255 || cq < 0 || cq > 255) continue;
                const std::array<uint8_t, 3> rgb =
                    YiqToRgb(static_cast<uint8_t>(cy), static_cast<uint8_t>(ci), static_cast<uint8_t>(cq));
                const int32_t er = rgb[0] - r, eg = rgb[1] - g, eb = rgb[2] - b;
                const int32_t error = er * er + eg * eg + eb * eb;
                // The strict comparison keeps the first of equally good candidates, in scan order
                // from the lowest Y.
                if (error < bestError) {
                    bestError = error;
                    best = {static_cast<uint8_t>(cy), static_cast<uint8_t>(ci), static_cast<uint8_t>(cq)};
                }
            }
    return best;
}

} // namespace vistrel
