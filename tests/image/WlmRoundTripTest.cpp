// Our encoder against the decoder: sizes, levels, quant settings and both stored counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "WlmTestImages.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/ScratchFolder.h"

namespace vistrel {
namespace {

Texture RoundTrip(const Texture& image, const WlmEncodeOptions& options, size_t* fileSize = nullptr) {
    std::vector<uint8_t> file;
    std::string encodeError;
    EXPECT_TRUE(EncodeWlm(image, options, file, encodeError)) << encodeError;
    if (fileSize != nullptr) *fileSize = file.size();
    Texture decoded;
    WlmError error;
    EXPECT_TRUE(DecodeWlm(file, decoded, error)) << error.ToString();
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    return decoded;
}

// The colour mapping alone (levels 0) loses at most this much per channel byte: measured
// over the test images, the worst case of RgbToYiq over the colour cube.
constexpr int kColourMappingMaxError = 4;

TEST(WlmRoundTrip, BaseOnlyIsExactUpToTheColourMapping) {
    const Texture images[] = {test::PhotoLikeImage(37, 21), test::TextureLikeImage(16, 16),
                              test::FlatImage(5, 3, 200, 30, 90), test::FlatImage(1, 1, 0, 255, 0)};
    WlmEncodeOptions options;
    options.levelCount = 0;
    for (const Texture& image : images) {
        const Texture decoded = RoundTrip(image, options);
        EXPECT_LE(test::MaxAbsDifference(image, decoded), kColourMappingMaxError) << image.width << "x" << image.height;
        EXPECT_GT(test::Psnr(image, decoded), 45.0) << image.width << "x" << image.height;
    }
}

TEST(WlmRoundTrip, LevelsAndOddSizes) {
    // With F = 0 every detail step is 2. The even samples of a level inherit the coarser
    // level's error (they carry no detail of their own), so the error grows slowly with the
    // depth; measured here: worst byte error 35, PSNR above 38 dB at 4 levels.
    struct Case {
        int32_t w, h, levels;
    };
    const Case cases[] = {{1, 1, 0}, {1, 1, 3}, {2, 2, 1}, {3, 5, 2}, {17, 1, 4}, {1, 17, 4},
                          {64, 64, 4}, {65, 33, 3}, {6, 4, 2}, {100, 75, 4}, {31, 32, 1}};
    WlmEncodeOptions options;
    options.quantFactor = 0;
    for (const Case& c : cases) {
        options.levelCount = c.levels;
        const Texture photo = test::PhotoLikeImage(c.w, c.h);
        const Texture decoded = RoundTrip(photo, options);
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " levels " + std::to_string(c.levels);
        EXPECT_GT(test::Psnr(photo, decoded), 37.0) << name;
        EXPECT_LE(test::MaxAbsDifference(photo, decoded), 40) << name;
    }
}

TEST(WlmRoundTrip, FlatColourCompressesToAlmostNothingAndStaysFlat) {
    // Odd sides: an even side would add a stored column or row of plain pixels.
    const Texture flat = test::FlatImage(255, 255, 90, 140, 200);
    size_t size = 0;
    WlmEncodeOptions options;
    const Texture decoded = RoundTrip(flat, options, &size);
    EXPECT_LE(test::MaxAbsDifference(flat, decoded), kColourMappingMaxError);
    EXPECT_LT(size, 2500u); // of 195075 bytes of pixels: mostly the models' learning
}

// A larger factor gives smaller files. It need not lower PSNR: with g = 2 the update step
// can hardly move the even samples, so the inherited error of a deep pyramid may outweigh
// the finer detail step (measured on the texture-like image).
TEST(WlmRoundTrip, CoarserQuantGivesSmallerFiles) {
    const Texture photo = test::PhotoLikeImage(128, 96);
    const Texture texture = test::TextureLikeImage(128, 96);
    for (const Texture* image : {&photo, &texture}) {
        size_t previousSize = SIZE_MAX;
        for (int32_t quant : {0, 8, 32, 128}) {
            WlmEncodeOptions options;
            options.levelCount = 3;
            options.quantFactor = quant;
            size_t size = 0;
            const Texture decoded = RoundTrip(*image, options, &size);
            const double psnr = test::Psnr(*image, decoded);
            EXPECT_LE(size, previousSize) << "quant " << quant;
            EXPECT_GT(psnr, 20.0) << "quant " << quant;
            previousSize = size;
        }
    }
}

TEST(WlmRoundTrip, StoredCountDOrDMinusOneReadTheSame) {
    const Texture image = test::TextureLikeImage(40, 30);
    WlmEncodeOptions tight, full;
    tight.levelCount = full.levelCount = 3;
    full.storeFullByteCount = true;
    std::vector<uint8_t> tightFile, fullFile;
    std::string error;
    ASSERT_TRUE(EncodeWlm(image, tight, tightFile, error));
    ASSERT_TRUE(EncodeWlm(image, full, fullFile, error));
    ASSERT_EQ(tightFile.size(), fullFile.size());
    EXPECT_NE(tightFile, fullFile); // only the stored counts differ

    Texture fromTight, fromFull;
    WlmError decodeError;
    std::vector<WlmLevelRecord> tightRecords, fullRecords;
    ASSERT_TRUE(DecodeWlm(tightFile, fromTight, decodeError, &tightRecords)) << decodeError.ToString();
    ASSERT_TRUE(DecodeWlm(fullFile, fromFull, decodeError, &fullRecords)) << decodeError.ToString();
    EXPECT_EQ(fromTight.pixels, fromFull.pixels);
    ASSERT_EQ(tightRecords.size(), fullRecords.size());
    for (size_t k = 0; k < tightRecords.size(); ++k) {
        EXPECT_EQ(fullRecords[k].lumaByteCount, tightRecords[k].lumaByteCount + 1);
        EXPECT_EQ(fullRecords[k].offset, tightRecords[k].offset);
    }
}

TEST(WlmRoundTrip, EncoderRefusesWhatItCannotWrite) {
    struct Case {
        const char* name;
        Texture image;
        WlmEncodeOptions options;
        WlmProblem problem;
        std::vector<std::string> details;
    };
    const Texture flat = test::FlatImage(4, 4, 1, 2, 3);
    const Case cases[] = {
        {"no rows", Texture{}, {}, WlmProblem::ImageWithoutRgbRows, {}},
        {"17 levels", flat, {17, 8, false}, WlmProblem::LevelCountOutOfRange, {"16"}},
        {"quant 4097", flat, {4, 4097, false}, WlmProblem::QuantFactorOutOfRange, {"4096"}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        WlmEncodeError error;
        EXPECT_FALSE(EncodeWlm(c.image, c.options, file, error)) << c.name;
        EXPECT_EQ(error.problem, c.problem) << c.name;
        EXPECT_EQ(error.details, c.details) << c.name;
    }
    EXPECT_EQ(LevelCountForBase(1024, 512, 64, 64), 4);
    EXPECT_EQ(LevelCountForBase(65, 10, 64, 64), 1);
    EXPECT_EQ(LevelCountForBase(10, 10, 64, 64), 0);
}

// The encoder's file goes through the crash-safe writer: a write that fails part-way (here
// the disk refuses more than 1 KiB) reports it and keeps the file that was there.
TEST(WlmRoundTrip, AFailedWriteKeepsTheExistingFile) {
    const testing::ScratchFolder scratch("wlm-write");
    const std::filesystem::path& folder = scratch.path();
    const std::filesystem::path target = folder / "texture.wlm";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), 3);

    WlmEncodeError error;
    {
        const testing::FileSizeLimit limit(1024);
        EXPECT_FALSE(WriteWlm(test::TextureLikeImage(128, 128), target.string(), WlmEncodeOptions{}, error));
    }
    EXPECT_EQ(error.problem, WlmProblem::CannotWriteFile);
    EXPECT_EQ(testing::ReadFileBytes(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    EXPECT_FALSE(WriteWlm(test::FlatImage(4, 4, 1, 2, 3), (folder / "no" / "t.wlm").string(), {}, error));
    EXPECT_EQ(error.problem, WlmProblem::CannotCreateFile);
    ASSERT_TRUE(WriteWlm(test::FlatImage(4, 4, 1, 2, 3), target.string(), {}, error));
    EXPECT_NE(testing::ReadFileBytes(target), old);
}

} // namespace
} // namespace vistrel
