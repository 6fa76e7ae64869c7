// The inverse lifting on hand-computed lines and levels, and the level weight.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/TextureOps.h"
#include "image/WaveletSynthesis.h"
#include "image/WlmFormat.h"

namespace vistrel {
namespace {

TEST(Wavelet, LineSynthesisSteps) {
    struct Case {
        const char* name;
        std::vector<int32_t> low, detail;
        int64_t g;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        // hw = 1: predict only: (10 + 20) / 2 + 3 x 2.
        {"hw1", {10, 20}, {3}, 2, {10, 21, 20}},
        // hw = 2: still no update; negative detail truncates nothing here.
        {"hw2", {100, 50, 0}, {-5, 4}, 2, {100, 65, 50, 33, 0}},
        // hw = 3: the update touches only the middle even sample: 100 - ((4 + -8) x 2) / 4 = 102.
        {"hw3", {0, 100, 200, 50}, {4, -8, 1}, 2, {0, 59, 102, 135, 200, 127, 50}},
        // Detail byte 0x80 is -128; low byte 0x80 is 128; results clamp to 0..255.
        {"clamp", {128, 128}, {-128}, 3, {128, 0, 128}},
        {"clampHigh", {250, 255}, {127}, 2, {250, 255, 255}},
        // Truncation towards zero in the update: 10 - ((-1 + 0) x 2) / 4 = 10 - 0.
        {"truncate", {0, 10, 20, 30}, {0, -1, 0}, 2, {0, 5, 10, 13, 20, 25, 30}},
    };
    for (const Case& c : cases) {
        const int32_t hw = static_cast<int32_t>(c.detail.size());
        std::vector<int32_t> out(static_cast<size_t>(2 * hw + 1), -1);
        SynthesizeLine(c.low.data(), c.detail.data(), hw, c.g, out.data());
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

Texture LevelWithPattern(int32_t w, int32_t h) {
    Texture t;
    Allocate(t, w, h);
    for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
    return t;
}

TEST(Wavelet, EvenLevelKeepsItsLastColumnAndRowOddLevelUsesAll) {
    // 64 x 64: column 63 and row 63 are plain pixels, untouched.
    Texture even = LevelWithPattern(64, 64);
    const Texture evenBefore = even;
    SynthesizeLevel(even, 64, 64, 3);
    for (int32_t y = 0; y < 64; ++y)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(even.row(y)[63 * 3 + c], evenBefore.row(y)[63 * 3 + c]) << y;
    for (int32_t x = 0; x < 64 * 3; ++x) ASSERT_EQ(even.row(63)[x], evenBefore.row(63)[x]) << x;
    EXPECT_NE(even.pixels, evenBefore.pixels);

    // 65 x 33: the last column and row are transformed too.
    Texture odd = LevelWithPattern(65, 33);
    const Texture oddBefore = odd;
    SynthesizeLevel(odd, 65, 33, 3);
    bool lastColumnChanged = false, lastRowChanged = false;
    for (int32_t y = 0; y < 33; ++y) lastColumnChanged |= odd.row(y)[64 * 3] != oddBefore.row(y)[64 * 3];
    for (int32_t x = 0; x < 65 * 3; ++x) lastRowChanged |= odd.row(32)[x] != oddBefore.row(32)[x];
    EXPECT_TRUE(lastColumnChanged);
    EXPECT_TRUE(lastRowChanged);
}

TEST(Wavelet, LevelSynthesisIsRowsOfTheLowBandThenColumns) {
    // A 3 x 3 level, channel 0 only. Low band (2 x 2) at top-left; row details at column 2
    // of rows 0..1; column details in row 2.
    Texture t;
    Allocate(t, 3, 3);
    const uint8_t channel0[3][3] = {{10, 20, 4}, {30, 40, 0xFE}, {2, 0, 0xFF}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) t.row(y)[3 * x] = channel0[y][x];
    SynthesizeLevel(t, 3, 3, 2);
    // Rows: row 0 -> 10, (10+20)/2 + 4x2 = 23, 20; row 1 -> 30, 35 - 4 = 31, 40.
    // Columns: x0: 10, (10+30)/2 + 2x2 = 24, 30; x1: 23, (23+31)/2 + 0 = 27, 31;
    //          x2: 20, (20+40)/2 - 2 = 28, 40.
    const uint8_t expected[3][3] = {{10, 23, 20}, {24, 27, 28}, {30, 31, 40}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(t.row(y)[3 * x], expected[y][x]) << x << "," << y;
}

// The level transform applied the plain way: every row of the low band, then every
// column, one channel at a time through SynthesizeLine.
void ReferenceSynthesis(Texture& t, int32_t w, int32_t h, int64_t g) {
    const int32_t oddWidth = w % 2 == 1 ? w : w - 1, oddHeight = h % 2 == 1 ? h : h - 1;
    const int32_t hw = oddWidth / 2, hh = oddHeight / 2;
    std::vector<int32_t> low(size_t(std::max(w, h))), detail(low.size()), line(low.size());
    auto pass = [&](int32_t half, int32_t extent, auto&& at) {
        for (int channel = 0; channel < 3; ++channel) {
            for (int32_t j = 0; j <= half; ++j) low[j] = at(j, channel);
            for (int32_t k = 0; k < half; ++k) detail[k] = int8_t(at(half + 1 + k, channel));
            SynthesizeLine(low.data(), detail.data(), half, g, line.data());
            for (int32_t i = 0; i < extent; ++i) at(i, channel) = uint8_t(line[i]);
        }
    };
    if (hw > 0)
        for (int32_t r = 0; r <= hh; ++r)
            pass(hw, oddWidth, [&](int32_t i, int c) -> uint8_t& { return t.row(r)[3 * i + c]; });
    if (hh > 0)
        for (int32_t x = 0; x < oddWidth; ++x)
            pass(hh, oddHeight, [&](int32_t i, int c) -> uint8_t& { return t.row(i)[3 * x + c]; });
}

TEST(Wavelet, LevelSynthesisMatchesTheLineByLineTransform) {
    // Sizes around the update's limits and wider than one column strip; steps small, at
    // the edge of 16-bit arithmetic, large enough to saturate, huge and negative. Random
    // bytes give every detail value, 0x80 included.
    const int32_t sizes[][2] = {{1, 9}, {9, 1}, {2, 2}, {3, 5}, {6, 4}, {7, 7}, {8, 13}, {64, 64}, {65, 33}, {301, 17}, {600, 9}};
    const int64_t steps[] = {2, 5, 127, 128, 1023, 1024, 5000, 3000000000LL, -1, -128, -2000};
    uint32_t state = 99;
    for (const auto& size : sizes)
        for (const int64_t g : steps) {
            Texture fast;
            Allocate(fast, size[0] + 3, size[1] + 2); // a margin the level must leave alone
            for (uint8_t& b : fast.pixels) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
            Texture reference = fast;
            SynthesizeLevel(fast, size[0], size[1], g);
            ReferenceSynthesis(reference, size[0], size[1], g);
            ASSERT_EQ(fast.pixels, reference.pixels) << size[0] << "x" << size[1] << " g " << g;
        }
}

TEST(Wavelet, LevelWeightGrowsTowardsTheFinestLevel) {
    WlmHeader header;
    header.width = 256;
    header.height = 128;
    header.levelCount = 4;
    header.quantFactor = 10;
    // Levels 32x16, 64x32, 128x64, 256x128: m = 4, 3, 2, 1; g = 2 + ((4 - m) x 10) / 4.
    EXPECT_EQ(LevelWeight(header, 32, 16), 2);
    EXPECT_EQ(LevelWeight(header, 64, 32), 4);
    EXPECT_EQ(LevelWeight(header, 128, 64), 7);
    EXPECT_EQ(LevelWeight(header, 256, 128), 9);
    // Levels with both sides 1 or 2 have no detail and need no weight.
    EXPECT_FALSE(LevelWeight(header, 2, 2).has_value());
    EXPECT_FALSE(LevelWeight(header, 1, 2).has_value());
    // One side long enough decides alone.
    header.width = 8;
    header.height = 2;
    header.levelCount = 2;
    EXPECT_EQ(LevelWeight(header, 8, 2), 2 + (1 * 10) / 2);
    // A huge factor does not wrap.
    header.quantFactor = 2147483647;
    EXPECT_EQ(LevelWeight(header, 8, 2), 2 + 2147483647LL / 2);
}

} // namespace
} // namespace vistrel
