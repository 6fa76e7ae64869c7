// The Image View's picture: the bitmap rebuilt from a sample grid, its row padding, the
// TGA file and clipboard block made from it, and "Correct aspect".

#include "image/TextureOps.h"
#include "raytrace/ImageBitmap.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vistrel {
namespace {

// A picture whose pixel (x, y) is (x, y, x + y) modulo 256.
Texture Gradient(int32_t width, int32_t height) {
    Texture image;
    EXPECT_TRUE(Allocate(image, width, height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x + y);
        }
    return image;
}

TEST(ImageBitmap, StridesTgaAndClipboardOfWholePictures) {
    struct Case {
        int32_t width, height, stride;
        uint8_t header12to15[4];
    } cases[] = {
        {320, 240, 960, {0x40, 0x01, 0xF0, 0x00}},
        {22, 16, 68, {22, 0, 16, 0}}, // 66 bytes of pixels, padded to 68
    };
    const testing::ScratchFolder scratch("imagebitmap");
    const std::filesystem::path& directory = scratch.path();
    for (const Case& c : cases) {
        const Texture image = Gradient(c.width, c.height);
        ImageBitmap bitmap;
        ASSERT_TRUE(BuildImageBitmap(image, c.width, c.height, bitmap));
        EXPECT_EQ(BitmapStride(c.width), c.stride);
        EXPECT_EQ(bitmap.bits.size(), static_cast<size_t>(c.stride) * c.height);
        // The first stored row is the picture's bottom row, blue first.
        EXPECT_EQ(bitmap.bits[0], image.row(c.height - 1)[2]);
        EXPECT_EQ(bitmap.bits[2], image.row(c.height - 1)[0]);

        const auto path = directory / ("picture" + std::to_string(c.width) + ".tga");
        ASSERT_TRUE(SaveBitmapTga(bitmap, path.string()));
        const std::vector<uint8_t> tga = testing::ReadFileBytes(path);
        ASSERT_EQ(tga.size(), 18u + 3u * c.width * c.height) << c.width;
        EXPECT_EQ(tga[2], 2);  // uncompressed true colour
        EXPECT_EQ(tga[16], 24);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tga[12 + i], c.header12to15[i]) << i;
        // TGA rows have no padding: the second stored row starts 3 W bytes in.
        EXPECT_EQ(tga[18 + 3 * c.width], bitmap.bits[c.stride]);
        EXPECT_EQ(BitmapPicture(bitmap).pixels, image.pixels); // the round trip loses nothing

        const std::vector<uint8_t> dib = BitmapDib(bitmap);
        ASSERT_EQ(dib.size(), 40u + bitmap.bits.size()); // clipboard rows keep their padding
        EXPECT_EQ(dib[0], 40);
        EXPECT_EQ(dib[4] | dib[5] << 8, c.width);
        EXPECT_EQ(dib[8] | dib[9] << 8, c.height);
        EXPECT_EQ(dib[12], 1);
        EXPECT_EQ(dib[14], 24);
        for (int i = 16; i < 40; ++i) EXPECT_EQ(dib[i], 0) << i;
        EXPECT_TRUE(std::equal(bitmap.bits.begin(), bitmap.bits.end(), dib.begin() + 40));
    }
}

TEST(ImageBitmap, APreviewHoldsTheGridPixelsOnly) {
    const Texture image = Gradient(320, 240);
    ImageBitmap bitmap;
    ASSERT_TRUE(BuildImageBitmap(image, 6, 4, bitmap));
    EXPECT_EQ(bitmap.width, 6);
    EXPECT_EQ(bitmap.height, 4);
    const Texture shown = BitmapPicture(bitmap);
    // Grid column k is pixel column 319 k / 5, grid row i pixel row 239 i / 3.
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 6; ++k) {
            const uint8_t* source = image.row(239 * i / 3) + 3 * (319 * k / 5);
            const uint8_t* seen = shown.row(i) + 3 * k;
            EXPECT_TRUE(std::equal(source, source + 3, seen)) << k << "," << i;
        }
}

TEST(ImageBitmap, NothingToShowSaveOrCopyWithoutBits) {
    const ImageBitmap none;
    const testing::ScratchFolder scratch("imagebitmap-none");
    EXPECT_FALSE(SaveBitmapTga(none, (scratch / "none.tga").string()));
    EXPECT_FALSE(std::filesystem::exists(scratch / "none.tga"));
    EXPECT_TRUE(BitmapDib(none).empty());
    ImageBitmap bitmap;
    EXPECT_FALSE(BuildImageBitmap(Texture(), 6, 4, bitmap)); // an image without rows
    EXPECT_TRUE(bitmap.empty());
    EXPECT_EQ(AspectCorrectWindowWidth(0, 0, 300, 300, 300), 300);
    // An unwritable place: false, and the bitmap stays as it was.
    ASSERT_TRUE(BuildImageBitmap(Gradient(16, 16), 16, 16, bitmap));
    EXPECT_FALSE(SaveBitmapTga(bitmap, "/nonexistent-folder/picture.tga"));
    EXPECT_EQ(bitmap.width, 16);
}

TEST(ImageBitmap, CorrectAspectKeepsTheFrame) {
    EXPECT_EQ(AspectCorrectWindowWidth(320, 240, 300, 300, 300), 400); // a 300 x 300 client
    EXPECT_EQ(AspectCorrectWindowWidth(320, 240, 316, 300, 300), 416); // with an 8-pixel border
    EXPECT_EQ(AspectCorrectWindowWidth(320, 240, 500, 500, 100), 133); // integer arithmetic
}

} // namespace
} // namespace vistrel
