// Allocate, Fill, Resample (nearest neighbour) and Release.

#include <gtest/gtest.h>

#include "image/TextureOps.h"

namespace vistrel {
namespace {

// Every pixel holds its own column in byte 0 and its row in byte 1.
Texture CoordinateImage(int32_t w, int32_t h) {
    Texture t;
    EXPECT_TRUE(Allocate(t, w, h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            t.row(y)[3 * x] = static_cast<uint8_t>(x);
            t.row(y)[3 * x + 1] = static_cast<uint8_t>(y);
            t.row(y)[3 * x + 2] = 7;
        }
    return t;
}

TEST(TextureOps, AllocateFillRelease) {
    Texture t;
    ASSERT_TRUE(Allocate(t, 5, 3));
    EXPECT_EQ(t.pixels.size(), 45u);
    EXPECT_EQ(t.bytesPerPixel, 3);
    EXPECT_TRUE(HasCompleteRows(t));
    Fill(t, 127);
    for (uint8_t b : t.pixels) ASSERT_EQ(b, 127);

    // Each change of the GL copy gets a stamp of its own, so the viewer uploads it again.
    const uint64_t allocated = t.glVersion;
    EXPECT_NE(allocated, 0u);
    t.rawData = {1, 2, 3};
    Resample(t, 4, 4);
    const uint64_t resampled = t.glVersion;
    EXPECT_NE(resampled, allocated);
    Release(t);
    EXPECT_NE(t.glVersion, resampled);
    EXPECT_NE(t.glVersion, allocated);
    EXPECT_FALSE(t.hasRows());
    EXPECT_TRUE(t.glPixels.empty());
    EXPECT_TRUE(t.rawData.empty());
    EXPECT_EQ(t.rawLength(), 0);

    EXPECT_FALSE(Allocate(t, 0, 4));
    EXPECT_FALSE(Allocate(t, 4, -1));
    EXPECT_FALSE(t.hasRows());
    Resample(t, 64, 64); // no rows: nothing happens
    EXPECT_TRUE(t.glPixels.empty());
}

TEST(TextureOps, ResampleSizes) {
    struct Case {
        int32_t w, h, glWidth, glHeight;
    };
    // Only an image smaller in both directions keeps its size.
    const Case cases[] = {{32, 128, 64, 64}, {32, 16, 32, 16}, {200, 100, 64, 64}, {64, 64, 64, 64}, {1, 1, 1, 1},
                          {64, 10, 64, 64}};
    for (const Case& c : cases) {
        Texture t = CoordinateImage(c.w, c.h);
        Resample(t, 64, 64);
        EXPECT_EQ(t.glWidth, c.glWidth) << c.w << "x" << c.h;
        EXPECT_EQ(t.glHeight, c.glHeight) << c.w << "x" << c.h;
        EXPECT_EQ(t.glPixels.size(), static_cast<size_t>(c.glWidth) * c.glHeight * 3);
    }
}

TEST(TextureOps, ResampleTakesTruncatedSourcePositions) {
    // 200 x 100 to 64 x 64: column j from trunc(j x 3.125), row i from trunc(i x 1.5625).
    Texture t = CoordinateImage(200, 100);
    Resample(t, 64, 64);
    for (int32_t i = 0; i < 64; ++i)
        for (int32_t j = 0; j < 64; ++j) {
            const uint8_t* p = &t.glPixels[(static_cast<size_t>(i) * 64 + j) * 3];
            ASSERT_EQ(p[0], static_cast<uint8_t>(static_cast<int>(j * 3.125))) << i << "," << j;
            ASSERT_EQ(p[1], static_cast<uint8_t>(static_cast<int>(i * 1.5625))) << i << "," << j;
            ASSERT_EQ(p[2], 7);
        }
    // 32 x 128 to 64 x 64: columns repeat (j x 0.5), rows skip (i x 2).
    Texture tall = CoordinateImage(32, 128);
    Resample(tall, 64, 64);
    EXPECT_EQ(tall.glPixels[(5 * 64 + 9) * 3], 4);
    EXPECT_EQ(tall.glPixels[(5 * 64 + 9) * 3 + 1], 10);
}

} // namespace
} // namespace vistrel
