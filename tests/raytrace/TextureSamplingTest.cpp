// Texel lookups: wrap-around and the integer-part rule, the interpolation triangles,
// one-byte textures, textures without pixels, and a map's tiling.

#include "raytrace/TextureSampling.h"

#include <gtest/gtest.h>

#include <limits>

namespace vistrel {
namespace {

// A width x height texture whose texel (i, j) is (10 i, 10 j, 7).
Texture Ramp(int width, int height) {
    Texture texture;
    texture.width = width;
    texture.height = height;
    texture.bytesPerPixel = 3;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) texture.pixels.insert(texture.pixels.end(), {uint8_t(10 * i), uint8_t(10 * j), 7});
    return texture;
}

TEST(SampleTexture, NearestWrapsWithTheIntegerPartRule) {
    const Texture texture = Ramp(4, 3);
    struct Case {
        float x, y;
        int column, row;
    } cases[] = {
        {0.0f, 0.0f, 0, 0}, {0.99f, 2.5f, 0, 2},   {1.0f, 1.0f, 1, 1},
        {4.0f, 0.0f, 0, 0},     // x = width wraps to column 0
        {-0.5f, 0.0f, 3, 0},    // -0.5 -> -1 -> width - 1
        {-1.0f, 0.0f, 2, 0},    // -1.0 -> -2 -> width - 2
        {9.5f, -3.0f, 1, 2},    // -3.0 -> -4 -> 2
        {1e9f, 0.0f, 0, 0},     // far away: wraps exactly (1e9 is a multiple of 4)
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleTexture(texture, c.x, c.y, false), (Rgb8{uint8_t(10 * c.column), uint8_t(10 * c.row), 7}))
            << c.x << ", " << c.y;
}

TEST(SampleTexture, InterpolatesWithinTheQuarterOfTheCellHoldingThePoint) {
    // Texels of a 2 x 2 texture, red channel: (0,0) 0, (1,0) 100, (0,1) 200, (1,1) 40.
    Texture texture;
    texture.width = texture.height = 2;
    texture.bytesPerPixel = 3;
    texture.pixels = {0, 0, 0, 100, 0, 0, 200, 0, 0, 40, 0, 0};
    const float centre = (0 + 100 + 200 + 40) * 0.25f; // 85
    struct Case {
        const char* where;
        float x, y;
        int red;
    } cases[] = {
        {"the corner (i, j)", 0.0f, 0.0f, 0},
        {"the centre: the four-texel average", 0.5f, 0.5f, int(centre)},
        // (0.75, 0.5): A = (1, 1), B = (1, 0), the right-hand edge: x - A = beta (B - A) + gamma (C - A)
        // with B - A = (0, -1), C - A = (-0.5, -0.5): gamma = 0.5, beta = 0.25.
        {"the right-hand triangle", 0.75f, 0.5f, int(40 + (100 - 40) * 0.25f + (centre - 40) * 0.5f)},
        // (0.5, 0.25): top edge, A = (0, 0), B = (1, 0): gamma = 0.5, beta = 0.25.
        {"the top triangle", 0.5f, 0.25f, int(0 + 100 * 0.25f + centre * 0.5f)},
        // (0.25, 0.5): left edge, A = (0, 0), B = (0, 1): gamma = 0.5, beta = 0.25.
        {"the left triangle", 0.25f, 0.5f, int(200 * 0.25f + centre * 0.5f)},
        // (0.5, 0.75): bottom edge, A = (1, 1), B = (0, 1): gamma = 0.5, beta = 0.25.
        {"the bottom triangle", 0.5f, 0.75f, int(40 + (200 - 40) * 0.25f + (centre - 40) * 0.5f)},
        {"a corner one cell over wraps", 2.0f, 2.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SampleTexture(texture, c.x, c.y, true).r, c.red) << c.where;
}

TEST(FetchTexel, OneByteTexturesAreGreyOrTheirPaletteEntry) {
    Texture texture;
    texture.width = 2;
    texture.height = 1;
    texture.bytesPerPixel = 1;
    texture.pixels = {1, 3};
    EXPECT_EQ(FetchTexel(texture, 0, 0), (Rgb8{1, 1, 1}));
    texture.palette = {10, 11, 12, 20, 21, 22};
    EXPECT_EQ(FetchTexel(texture, 0, 0), (Rgb8{20, 21, 22}));
    EXPECT_EQ(FetchTexel(texture, 1, 0), (Rgb8{3, 3, 3})) << "an index beyond a short palette reads nothing past it";
    EXPECT_EQ(FetchTexel(texture, -1, 5), (Rgb8{3, 3, 3}));
}

TEST(SampleTexture, ATextureWithoutPixelsGivesMidGreyAndReadsNothing) {
    Texture texture;
    texture.width = 64;
    texture.height = 64;
    texture.bytesPerPixel = 3; // announced by a header, never decoded
    for (bool interpolate : {false, true}) EXPECT_EQ(SampleTexture(texture, 3.5f, 7.25f, interpolate), kNoTexelColour);
    texture.pixels.resize(10); // a block too short for its size
    EXPECT_EQ(SampleTexture(texture, 3.5f, 7.25f, false), kNoTexelColour);
}

TEST(SampleTexture, CoordinatesOfAnySizeGiveSomeTexel) {
    const Texture texture = Ramp(3, 5);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float x : {inf, -inf, nan, 3e38f, -3e38f})
        for (bool interpolate : {false, true}) {
            const Rgb8 texel = SampleTexture(texture, x, x, interpolate);
            EXPECT_LE(texel.r, 20);
        }
}

TEST(SampleMap, AScaleOfTwoTilesTheTextureTwice) {
    Scene scene;
    scene.textures.push_back(Ramp(4, 4));
    MaterialMap map;
    map.textureIndex = 0;
    map.uScale = 2.0f;
    map.vScale = 1.0f;
    // u' = 2 (u - 0.5) + 0.5: u and u + 0.5 are a texture width apart (x = 4 u' = 8 u - 2).
    for (float u : {0.05f, 0.2f, 0.3f})
        EXPECT_EQ(SampleMap(scene, map, u, 0.3f, false), SampleMap(scene, map, u + 0.5f, 0.3f, false)) << u;
    EXPECT_NE(SampleMap(scene, map, 0.05f, 0.3f, false), SampleMap(scene, map, 0.3f, 0.3f, false));
    map.textureIndex = 3; // names no loaded texture
    EXPECT_EQ(SampleMap(scene, map, 0.3f, 0.3f, false), kNoTexelColour);
}

} // namespace
} // namespace vistrel
