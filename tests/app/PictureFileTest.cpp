// Pictures written as PNG come back with exactly the pixels they were written with,
// whatever path encodes them: our encoder for 8-bit RGB and RGBA (opaque ones stored as
// RGB), Qt's for every other format.

#include "app/PictureFile.h"
#include "app/PngEncoding.h"
#include "support/ScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

struct PictureCase {
    const char* name;
    int width, height;
    QImage::Format format;
    bool opaque;
    bool noise; // random bytes: a compressed stream far longer than one output piece
};

// A picture with ramps, a flat area and, unless opaque, alpha that varies.
QImage MakePicture(const PictureCase& picture) {
    QImage image(picture.width, picture.height, picture.format);
    std::mt19937 random(7);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = image.scanLine(y);
        const int bytes = image.bytesPerLine();
        for (int x = 0; x < bytes; ++x) {
            const bool flat = y < picture.height / 3;
            row[x] = picture.noise ? static_cast<uint8_t>(random()) : flat ? 40 : static_cast<uint8_t>(x * 3 + y);
        }
        if (image.format() == QImage::Format_RGBA8888)
            for (int x = 0; x < picture.width; ++x)
                row[x * 4 + 3] = picture.opaque ? 255 : static_cast<uint8_t>(x * 7 + y);
    }
    return image;
}

class PictureFileTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFileTest, ReadsBackTheSamePixels) {
    const PictureCase& picture = GetParam();
    const QImage written = MakePicture(picture);
    vistrel::testing::ScratchFolder folder("picture");
    const std::string path = (folder / "out.png").string();
    ASSERT_TRUE(vistrel::SavePicture(written, path));
    QImage read(QString::fromStdString(path));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.hasAlphaChannel(), !picture.opaque);
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGBA8888), written.convertToFormat(QImage::Format_RGBA8888));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureFileTest,
    testing::Values(PictureCase{"OpaqueRgba", 800, 60, QImage::Format_RGBA8888, true, false},
                    PictureCase{"TranslucentRgba", 97, 31, QImage::Format_RGBA8888, false, false},
                    PictureCase{"RgbOddWidth", 7, 5, QImage::Format_RGB888, true, false},
                    PictureCase{"OnePixel", 1, 1, QImage::Format_RGBA8888, true, false},
                    PictureCase{"NoisyRgba", 300, 200, QImage::Format_RGBA8888, false, true},
                    PictureCase{"QtWritesArgb32", 33, 9, QImage::Format_ARGB32, false, false}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST(PngEncoding, RefusesWhatAPngCannotHold) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(vistrel::EncodePng({pixel, 0, 1, 4, 4}));
    EXPECT_FALSE(vistrel::EncodePng({pixel, 1, 0, 4, 4}));
    EXPECT_FALSE(vistrel::EncodePng({pixel, 1, 1, 4, 2}));
    EXPECT_TRUE(vistrel::EncodePng({pixel, 1, 1, 4, 4}));
}

} // namespace
