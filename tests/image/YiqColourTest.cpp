// YIQ -> RGB on the known points, and how close our inverse gets over the colour cube.

#include <gtest/gtest.h>

#include <cstdlib>

#include "image/TextureOps.h"
#include "image/YiqColour.h"

namespace vistrel {
namespace {

TEST(YiqColour, NeutralWhiteAndBlack) {
    struct Case {
        uint8_t y, i, q;
        std::array<uint8_t, 3> rgb;
    };
    const Case cases[] = {
        {127, 127, 127, {127, 127, 127}},
        {255, 127, 127, {255, 255, 255}}, // (128 x 3) / 2 + 127 = 319, clamped
        {0, 127, 127, {0, 0, 0}},         // (-127 x 3) / 2 + 127 = -63, clamped
        {100, 127, 127, {87, 87, 87}},    // (-27 x 3) / 2 = -40 (truncated)
        // I' = 200: I = (166 x 73) / 127 = 95; R0 = 127 + 90, G0 = 127 - 25, B0 = 127 - 105.
        {127, 200, 127, {255, 90, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(YiqToRgb(c.y, c.i, c.q), c.rgb) << int(c.y) << "," << int(c.i) << "," << int(c.q);

    Texture t;
    Allocate(t, 2, 1);
    const uint8_t yiq[6] = {255, 127, 127, 127, 200, 127};
    std::copy(yiq, yiq + 6, t.pixels.begin());
    ConvertYiqToRgb(t);
    EXPECT_EQ(t.pixels, (std::vector<uint8_t>{255, 255, 255, 255, 90, 0}));
}

TEST(YiqColour, ImageConversionIsThePixelFormulaOnEveryColour) {
    // All 2^24 (Y, I', Q') triples, one pixel each.
    Texture t;
    Allocate(t, 4096, 4096);
    for (uint32_t n = 0; n < (1u << 24); ++n) {
        t.pixels[3 * n] = uint8_t(n >> 16);
        t.pixels[3 * n + 1] = uint8_t(n >> 8);
        t.pixels[3 * n + 2] = uint8_t(n);
    }
    ConvertYiqToRgb(t);
    for (uint32_t n = 0; n < (1u << 24); ++n) {
        const auto rgb = YiqToRgb(uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n));
        const uint8_t* p = &t.pixels[3 * n];
        if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) FAIL() << "YIQ " << (n >> 16) << "," << ((n >> 8) & 255) << "," << (n & 255);
    }
}

TEST(YiqColour, InverseStaysWithinTheMappingsRounding) {
    // The contrast stretch reaches only two of every three output values, and the integer
    // matrix truncates: the measured worst channel error over the cube is the bound.
    int worst = 0;
    long long squared = 0, count = 0;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7) {
                const auto yiq = RgbToYiq(uint8_t(r), uint8_t(g), uint8_t(b));
                const auto rgb = YiqToRgb(yiq[0], yiq[1], yiq[2]);
                const int e[3] = {rgb[0] - r, rgb[1] - g, rgb[2] - b};
                for (int d : e) {
                    worst = std::max(worst, std::abs(d));
                    squared += d * d;
                    ++count;
                }
            }
    EXPECT_LE(worst, 4);
    EXPECT_LT(double(squared) / double(count), 1.5); // mean squared error per channel byte
}

} // namespace
} // namespace vistrel
