// The WLM reader on hand-built files, its refusals (kind, level, byte offset), and sweeps
// over every truncation and many corruptions of a valid file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WlmTestImages.h"
#include "image/ArithmeticEncoder.h"
#include "image/TextureOps.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"
#include "image/ZeroRuns.h"

namespace vistrel {
namespace {

// Writes the layout byte for byte; packed streams are given as they are, so tests can
// hand the reader any content.
class WlmFileBuilder {
public:
    // Both streams are zero-run packed but not yet arithmetic coded; Build does the coding. Chroma
    // carries two planes, so it unpacks to twice as many coefficients as luma.
    struct Level {
        int32_t width, height;
        std::vector<uint8_t> lumaPacked, chromaPacked;
    };

    // Returns the whole file: a header of ten 32-bit fields (40 bytes), the coded base, then the
    // levels in the order given. Dimensions and packed streams are not checked, which lets a test
    // build a file the reader must refuse.
    std::vector<uint8_t> Build(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, int32_t quant,
                               const std::vector<uint8_t>& baseYiq, const std::vector<Level>& levels) {
        bytes_.clear();
        // The field order fixes the offsets that the refusal test patches: width at 8, height at
        // 12, base width at 16, level count at 24 and base buffer size at 36. A 2 x 2 base gives a
        // buffer size of 2 x 2 x 3 + 4 = 16.
        for (uint32_t v : {kWlmMagic, 0u, uint32_t(width), uint32_t(height), uint32_t(baseWidth), uint32_t(baseHeight),
                           uint32_t(levels.size()), 0u, uint32_t(quant), uint32_t(baseWidth * baseHeight * 3 + 4)})
            U32(v);
        const std::vector<uint8_t> base = Code(baseYiq);
        // The stored count is one less than the number of coded bytes that follow. The two coded
        // sizes of a level use the same rule, while its packed sizes are stored as they are.
        U32(uint32_t(base.size() - 1));
        Append(base);
        for (size_t k = 0; k < levels.size(); ++k) {
            const Level& level = levels[k];
            // This field ends the previous block but describes the level that comes next: 16 bytes
            // for its four size fields, both packed streams and 4 more. With 6 luma and 11 chroma
            // bytes it would be 16 + 17 + 4 = 37.
            U32(uint32_t(16 + level.lumaPacked.size() + level.chromaPacked.size() + 4)); // previous trailer
            U32(uint32_t(level.width));
            U32(uint32_t(level.height));
            U32(uint32_t(level.lumaPacked.size()));
            U32(uint32_t(level.chromaPacked.size()));
            const std::vector<uint8_t> luma = Code(level.lumaPacked), chroma = Code(level.chromaPacked);
            U32(uint32_t(luma.size() - 1));
            U32(uint32_t(chroma.size() - 1));
            Append(luma);
            Append(chroma);
        }
        // No level follows, so the size is 0. The reader also accepts a file that stops before or
        // inside these four bytes.
        U32(0); // the last trailer
        return bytes_;
    }

    static std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> packed;
        PackZeroRuns(bytes, packed);
        return packed;
    }

private:
    static std::vector<uint8_t> Code(const std::vector<uint8_t>& symbols) {
        // A new encoder for each stream means no coder state passes from one stream to the next,
        // so luma and chroma can be decoded on their own.
        CArithmeticEncoder encoder;
        for (uint8_t s : symbols) encoder.EncodeByte(s);
        return encoder.Finish();
    }
    void U32(uint32_t v) {
        // Shifting writes the low byte first whatever the byte order of the host: 300 becomes 2C
        // 01 00 00.
        for (int s = 0; s < 32; s += 8) bytes_.push_back(uint8_t(v >> s));
    }
    void Append(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    std::vector<uint8_t> bytes_;
};

// A refusal the decoder made: a kind of its own, not one of the encoder's (which start at
// ImageWithoutRgbRows). Errors start out as an encoder kind, so an unset one fails this.
bool IsDecoderProblem(WlmProblem problem) { return problem < WlmProblem::ImageWithoutRgbRows; }
const WlmError kUnsetError{WlmProblem::CannotWriteFile, {}};

// 2 x 2 base (Y = 10 20 / 30 40, neutral chroma) refined to 3 x 3 with one detail plane.
std::vector<uint8_t> SmallTwoLevelFile(std::vector<uint8_t> lumaPacked, std::vector<uint8_t> chromaPacked) {
    // Pixels are interleaved as one luma and two chroma bytes, with 127 as neutral chroma.
    const std::vector<uint8_t> base = {10, 127, 127, 20, 127, 127, 30, 127, 127, 40, 127, 127};
    return WlmFileBuilder().Build(3, 3, 2, 2, 0, base, {{3, 3, std::move(lumaPacked), std::move(chromaPacked)}});
}

TEST(WlmDecoder, BaseOnlyFileIsItsBaseImageInRgb) {
    // With no refinement levels the base must already have the size of the image, so both are 2 x
    // 1 here. The first pixel has neutral chroma and comes out white; the second has one chroma
    // value off neutral and comes out coloured.
    const std::vector<uint8_t> file =
        WlmFileBuilder().Build(2, 1, 2, 1, 0, {255, 127, 127, 127, 200, 127}, {});
    Texture t;
    WlmError error;
    ASSERT_TRUE(DecodeWlm(file, t, error)) << error.ToString();
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(t.pixels, (std::vector<uint8_t>{255, 255, 255, 255, 90, 0}));
}

TEST(WlmDecoder, RefinementLevelIsPlacedThenSynthesized) {
    // Coefficients in stream order: row 2 (columns 0..2), then column 2 of rows 0..1.
    const std::vector<uint8_t> file = SmallTwoLevelFile(WlmFileBuilder::Pack({2, 0, 0xFF, 4, 0xFE}),
                                                        WlmFileBuilder::Pack(std::vector<uint8_t>(10, 0)));
    WlmByteSource source(file);
    WlmHeader header;
    WlmError error;
    ASSERT_TRUE(ReadWlmHeader(source, header, error)) << error.ToString();
    Texture t;
    ASSERT_TRUE(Allocate(t, 3, 3));
    Fill(t, 127);
    WlmDecodeState state(header);
    // DecodeWlmLevels is called directly because it stops before the conversion to RGB, so luma
    // and chroma can be checked as synthesized.
    ASSERT_TRUE(DecodeWlmLevels(t, source, state, error)) << error.ToString();
    // Rows are synthesized first: the middle of row 0 is (10 + 20) / 2 + 4 x 2 = 23. Columns
    // follow: the left pixel of row 1 is (10 + 30) / 2 + 2 x 2 = 24. The step is 2 because the
    // quant factor is 0.
    const uint8_t expectedY[9] = {10, 23, 20, 24, 27, 28, 30, 31, 40};
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(t.pixels[3 * p], expectedY[p]) << "pixel " << p;
        EXPECT_EQ(t.pixels[3 * p + 1], 127);
        EXPECT_EQ(t.pixels[3 * p + 2], 127);
    }
    EXPECT_EQ(source.position(), file.size());
    // Record 0 belongs to the base, so refinement levels start at index 1.
    ASSERT_EQ(state.records.size(), 2u);
    EXPECT_EQ(state.records[1].width, 3);
    // The five coefficients pack to six bytes, so a packed size may be larger than the number of
    // coefficients it unpacks to.
    EXPECT_EQ(state.records[1].lumaPackedSize, 6);
}

TEST(WlmDecoder, MalformedPackedStreamsAreRefusedAndLeaveGrey) {
    struct Case {
        const char* name;
        std::vector<uint8_t> lumaPacked, chromaPacked;
        WlmProblem problem;
    };
    // The level needs exactly 5 luma and 10 chroma values. The three cases produce too many zeros,
    // announce more literals than the stream holds, and end before the ten chroma values are
    // reached. In the first two the chroma stream is valid, so the fault can only be reported for
    // luma.
    const Case cases[] = {
        {"zerosPastEnd", {0xFF, 0xFF, 0xFF}, WlmFileBuilder::Pack(std::vector<uint8_t>(10, 0)),
         WlmProblem::LumaZeroRunsOverflow},
        {"literalPastStream", {0x04, 1, 2}, WlmFileBuilder::Pack(std::vector<uint8_t>(10, 0)),
         WlmProblem::LumaLiteralPastStream},
        {"chromaShort", WlmFileBuilder::Pack({2, 0, 1, 4, 3}), {0xFF}, WlmProblem::ChromaStreamShort},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = SmallTwoLevelFile(c.lumaPacked, c.chromaPacked);
        Texture t;
        WlmError error;
        ASSERT_FALSE(DecodeWlm(file, t, error)) << c.name;
        EXPECT_EQ(error.problem, c.problem) << c.name << ": " << error.ToString();
        EXPECT_EQ(error.level, 1) << c.name;
        // The base decoded without error, yet none of it is left in the pixels: a refused file
        // leaves the texture uniformly grey and not half decoded.
        for (uint8_t b : t.pixels) ASSERT_EQ(b, 127) << c.name;
    }
}

// A small real file: 9 x 7 with two refinement levels (5 x 4, 9 x 7 over a 3 x 2 base).
std::vector<uint8_t> SmallEncodedFile(int32_t w = 9, int32_t h = 7, int32_t levels = 2) {
    std::vector<uint8_t> file;
    std::string error;
    WlmEncodeOptions options;
    options.levelCount = levels;
    options.quantFactor = 4;
    EXPECT_TRUE(EncodeWlm(test::TextureLikeImage(w, h), options, file, error)) << error;
    return file;
}

// Overwrites four bytes in place, low byte first, and leaves the file length alone. The whole
// field must lie inside the file.
void SetU32(std::vector<uint8_t>& file, uint64_t offset, uint32_t v) {
    for (int s = 0; s < 4; ++s) file[offset + s] = uint8_t(v >> (8 * s));
}

TEST(WlmDecoder, RefusalsNameWhatLevelAndOffset) {
    const std::vector<uint8_t> valid = SmallEncodedFile();
    Texture t;
    WlmError error;
    std::vector<WlmLevelRecord> records;
    ASSERT_TRUE(DecodeWlm(valid, t, error, &records)) << error.ToString();
    ASSERT_EQ(records.size(), 3u);
    // A record's offset is that of its width field. Height follows at +4 and the luma packed size
    // at +8, and the four bytes before it are the trailer of the block in front.
    const uint64_t level1 = records[1].offset, baseTrailer = level1 - 4;

    struct Case {
        const char* name;
        uint64_t offset;
        uint32_t value;
        WlmProblem problem;
        const char* firstDetail; // the offending value as reported; null for a kind without details
        int32_t level;
        uint64_t errorOffset;
    };
    // Header refusals report level -1 and block refusals the level being read. The reported offset
    // can differ from the patched one: the level count at 24 is refused at 40, where the blocks
    // begin, and a bad level size or buffer size at the start of the level. Values are reported as
    // unsigned, so 0xFFFFFFF0 appears as 4294967280.
    const Case cases[] = {
        {"magic", 0, 1234, WlmProblem::NotAWlmFile, "1234", -1, 0},
        {"widthOverCap", 8, 16385, WlmProblem::WidthOutOfRange, "16385", -1, 8},
        {"negativeHeight", 12, 0x80000000u, WlmProblem::HeightNegative, "2147483648", -1, 12},
        {"baseWiderThanImage", 16, 100, WlmProblem::BaseWidthOutOfRange, "100", -1, 16},
        {"baseBufferTooSmall", 36, 10, WlmProblem::BaseBufferTooSmall, "10", -1, 36},
        {"noLevelsButSmallBase", 24, 0, WlmProblem::BaseSmallerWithoutLevels, nullptr, -1, 24},
        {"tooManyLevels", 24, 1000, WlmProblem::LevelsCannotFit, "1000", 0, 40},
        {"levelNotDoubling", level1, 9, WlmProblem::LevelSizeNotDoubled, "9", 1, level1},
        {"levelOutsideImage", level1 + 4, 70, WlmProblem::LevelSizeOutsideImage, "5", 1, level1},
        {"lumaPackedTooLarge", level1 + 8, 1000000, WlmProblem::LumaPackedSizeTooLarge, "1000000", 1, level1 + 8},
        {"levelBufferTooSmall", baseTrailer, 5, WlmProblem::LevelBufferTooSmall, "5", 1, level1},
        {"negativeTrailer", baseTrailer, 0xFFFFFFF0u, WlmProblem::TrailerNegative, "4294967280", 0, baseTrailer},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = valid;
        SetU32(file, c.offset, c.value);
        Texture bad;
        WlmError refused;
        ASSERT_FALSE(DecodeWlm(file, bad, refused)) << c.name;
        EXPECT_EQ(refused.problem, c.problem) << c.name << ": " << refused.ToString();
        if (c.firstDetail == nullptr) {
            EXPECT_TRUE(refused.details.empty()) << c.name << ": " << refused.ToString();
        } else {
            // Must be an ASSERT, since the next line reads the first element.
            ASSERT_FALSE(refused.details.empty()) << c.name;
            EXPECT_EQ(refused.details[0], c.firstDetail) << c.name << ": " << refused.ToString();
        }
        EXPECT_EQ(refused.level, c.level) << c.name << ": " << refused.ToString();
        EXPECT_EQ(refused.offset, c.errorOffset) << c.name << ": " << refused.ToString();
    }
}

TEST(WlmDecoder, EveryTruncationIsRefusedUntilOnlyTheLastTrailerIsMissing) {
    const std::vector<uint8_t> valid = SmallEncodedFile();
    Texture full;
    WlmError error;
    ASSERT_TRUE(DecodeWlm(valid, full, error)) << error.ToString();

    for (size_t n = 0; n < valid.size(); ++n) {
        // A fresh allocation of exactly n bytes, so the address sanitizer sees any over-read.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[n == 0 ? 1 : n]);
        std::copy_n(valid.begin(), n, prefix.get());
        Texture t;
        WlmError refused = kUnsetError;
        const bool decoded = DecodeWlm(std::span<const uint8_t>(prefix.get(), n), t, refused);
        // Only a prefix that lacks more than the last four bytes must be refused. Adding to n,
        // rather than subtracting from the size, keeps the unsigned comparison from wrapping.
        if (n + 4 < valid.size()) {
            ASSERT_FALSE(decoded) << "prefix of " << n << " bytes";
            EXPECT_TRUE(IsDecoderProblem(refused.problem)) << refused.ToString();
            // A refusal may point at the end of the data, where the missing byte would be, but not
            // past it.
            EXPECT_LE(refused.offset, n) << refused.ToString();
        } else {
            ASSERT_TRUE(decoded) << "prefix of " << n << " bytes: " << refused.ToString();
            EXPECT_EQ(t.pixels, full.pixels);
        }
    }
}

TEST(WlmDecoder, CorruptedBytesDecodeOrAreRefusedNeverWorse) {
    const std::vector<uint8_t> valid = SmallEncodedFile(13, 11, 2);
    int refusedCount = 0;
    for (size_t i = 0; i < valid.size(); ++i) {
        // The three masks change the lowest bit, the highest bit and the whole byte, so a size
        // field becomes slightly wrong, negative or very different depending on which of its bytes
        // is hit.
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> file = valid;
            file[i] ^= flip;
            std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
            std::copy(file.begin(), file.end(), exact.get());
            Texture t;
            WlmError error = kUnsetError;
            // Both outcomes are allowed, because a changed coefficient byte can still give a
            // well-formed file. What is checked is that a success has complete rows and a refusal
            // has sensible fields.
            if (DecodeWlm(std::span<const uint8_t>(exact.get(), file.size()), t, error)) {
                ASSERT_TRUE(HasCompleteRows(t)) << "byte " << i;
            } else {
                ++refusedCount;
                ASSERT_TRUE(IsDecoderProblem(error.problem)) << error.ToString();
                ASSERT_LE(error.offset, file.size()) << error.ToString();
                // Read from the corrupted copy, since the changed byte may belong to the level
                // count itself.
                const uint32_t levelCount = uint32_t(file[24]) | uint32_t(file[25]) << 8 |
                                            uint32_t(file[26]) << 16 | uint32_t(file[27]) << 24;
                ASSERT_GE(error.level, -1);
                // Compared as 64-bit values because the claimed count may exceed the int32_t
                // range: flipping the top bit of a count of 2 gives 2147483650, which would turn
                // negative in 32 bits.
                ASSERT_LE(int64_t{error.level}, int64_t{levelCount});
            }
        }
    }
    // Header and record fields are checked: a good share of corruptions must be caught.
    EXPECT_GT(refusedCount, 40);
}

TEST(WlmDecoder, LevelByLevelDecodingNeedsRowsOfTheImageSize) {
    const std::vector<uint8_t> file = SmallEncodedFile();
    WlmByteSource source(file);
    WlmHeader header;
    WlmError error;
    ASSERT_TRUE(ReadWlmHeader(source, header, error));
    // The state is built from the header, so the header has to be read first; that also leaves the
    // source at the base block.
    WlmDecodeState state(header);
    Texture noRows; // Allocate failed or never ran: nothing may be written
    EXPECT_FALSE(DecodeLevel(noRows, source, state, error));
    EXPECT_EQ(error.problem, WlmProblem::TextureNotImageSize);
    Texture wrongSize;
    // 4 x 4 has complete rows but is not the 9 x 7 of the file, so having rows is not enough.
    Allocate(wrongSize, 4, 4);
    EXPECT_FALSE(DecodeLevel(wrongSize, source, state, error));
}

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

// A file of `levels` refinement levels up to w x h with random pixels and coefficients:
// a third of the coefficients 0, the rest any byte, so that every clamp and every path of
// the transform is taken.
std::vector<uint8_t> RandomLevelsFile(int32_t w, int32_t h, int32_t levels, int32_t quant, uint32_t seed) {
    uint32_t state = seed;
    // The unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
    // The top byte is used because the low bits of such a generator repeat after short periods.
    auto next = [&] { return (state = state * 1664525u + 1013904223u) >> 24; };
    std::vector<std::pair<int32_t, int32_t>> sizes = {{w, h}};
    // Sizes are halved rounding up and put in front, so the list runs from the base to the full
    // image. For 257 x 129 with 4 levels it is 17 x 9, 33 x 17, 65 x 33, 129 x 65, 257 x 129.
    for (int32_t k = 0; k < levels; ++k) sizes.insert(sizes.begin(), {(sizes[0].first + 1) / 2, (sizes[0].second + 1) / 2});
    std::vector<uint8_t> base(size_t(sizes[0].first) * size_t(sizes[0].second) * 3);
    for (uint8_t& b : base) b = uint8_t(next());
    std::vector<WlmFileBuilder::Level> refinements;
    for (size_t k = 1; k < sizes.size(); ++k) {
        const auto [lw, lh] = sizes[k];
        const size_t c = size_t(LevelCoefficientCount(lw, lh));
        std::vector<uint8_t> luma(c), chroma(2 * c);
        // The first draw decides whether the coefficient is zero, and only otherwise does a second
        // draw give its value. Changing the number or order of draws changes the file and with it
        // the stored checksums.
        for (uint8_t& b : luma) b = next() % 3 == 0 ? 0 : uint8_t(next());
        for (uint8_t& b : chroma) b = next() % 3 == 0 ? 0 : uint8_t(next());
        refinements.push_back({lw, lh, WlmFileBuilder::Pack(luma), WlmFileBuilder::Pack(chroma)});
    }
    return WlmFileBuilder().Build(w, h, sizes[0].first, sizes[0].second, quant, base, refinements);
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // The product wraps modulo 2^64 on purpose. A byte's position affects the result, so swapped
    // pixels change the checksum as well as altered ones.
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The decoded pixels of files of every shape, against checksums of decodes kept from an
// earlier build: the decoder's output must never change.
TEST(WlmDecoder, DecodesStayTheSameBitForBit) {
    struct Case {
        int32_t width, height, levels, quant;
        uint64_t checksum;
    };
    const Case cases[] = {
        {257, 129, 4, 16, 0x2de21128ea0caa64ull},
        {64, 64, 3, 8, 0x71b78f90c939839full},
        {65, 33, 4, 2, 0x7e6616d3be98a76full},
        {5, 3, 1, 4, 0x5e670da0534af4fbull},
        {1000, 7, 2, 8, 0x3d7fb91872f60a77ull},
        {96, 200, 3, 300, 0x24787c8dd0be87daull}, // steps beyond 16-bit arithmetic
        {300, 301, 5, 2147483647, 0x43bf3721d2334e50ull}, // steps that saturate every non-zero detail
        {2, 9, 2, 40, 0x226a21af2fdd894full},
        {1, 1, 0, 0, 0xd74c5c186a5bf7a4ull},
    };
    for (const Case& c : cases) {
        // The seed depends only on the size, so a case gets the same content on each run: 257 x
        // 129 uses 257 x 7 + 129 = 1928.
        const std::vector<uint8_t> file = RandomLevelsFile(c.width, c.height, c.levels, c.quant, uint32_t(c.width * 7 + c.height));
        Texture t;
        WlmError error;
        ASSERT_TRUE(DecodeWlm(file, t, error)) << error.ToString();
        EXPECT_EQ(Fnv1a(t.pixels), c.checksum) << c.width << "x" << c.height << " levels " << c.levels << " quant " << c.quant;
    }
}

// A 40-byte header may claim the largest image: nothing is allocated until the bytes the
// levels need are there, so a few forged headers cannot take gigabytes.
TEST(WlmDecoder, AHeaderAloneAllocatesNoImage) {
    std::vector<uint8_t> header;
    // The base is as large as the image and there are no levels, which is a consistent header. The
    // refusal therefore has to come from the missing data and not from a header field.
    for (uint32_t v : {kWlmMagic, 0u, uint32_t(kWlmMaxDimension), uint32_t(kWlmMaxDimension), uint32_t(kWlmMaxDimension),
                       uint32_t(kWlmMaxDimension), 0u, 0u, 8u, uint32_t(kWlmMaxDimension) * kWlmMaxDimension * 3 + 4})
        for (int k = 0; k < 4; ++k) header.push_back(static_cast<uint8_t>(v >> (8 * k)));
    struct Case { const char* name; std::vector<uint8_t> after; WlmProblem problem; };
    // E8 03 00 00 is 1000 with the low byte first, and only three bytes follow it.
    const Case cases[] = {
        {"the header alone", {}, WlmProblem::BaseByteCountMissing},
        {"a base block of 1000 bytes that are not there", {0xE8, 0x03, 0, 0, 1, 2, 3}, WlmProblem::BaseBlockTruncated},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = header;
        file.insert(file.end(), c.after.begin(), c.after.end());
        Texture texture;
        WlmError error;
        EXPECT_FALSE(DecodeWlm(file, texture, error)) << c.name;
        EXPECT_EQ(error.problem, c.problem) << c.name << ": " << error.ToString();
        // An empty vector shows the refusal came before the allocation; in the malformed stream
        // test, by contrast, the pixels exist and are grey.
        EXPECT_TRUE(texture.pixels.empty()) << c.name;
    }
}

} // namespace
} // namespace vistrel
