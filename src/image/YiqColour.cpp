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

void ConvertYiqToRgb(Texture& texture) {
    // Any other layout is left unchanged, without a report to the caller.
    if (!HasCompleteRows(texture) || texture.bytesPerPixel != 3) return;
    const size_t pixelCount = static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height);
    uint8_t* p = texture.pixels.data();
    for (size_t n = 0; n < pixelCount; ++n, p += 3) {
        const std::array<uint8_t, 3> rgb = YiqToRgb(p[0], p[1], p[2]);
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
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
