// The arithmetic coder: the tree-based model and decoder against a plain transcription of
// the format's linear-search decoder, and encoder -> decoder symbol round trips with the
// exact block length.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "image/AdaptiveByteModel.h"
#include "image/ArithmeticDecoder.h"
#include "image/ArithmeticEncoder.h"

namespace vistrel {
namespace {

// The format's decoder written the plain way: a cumulative array indexed -1..256, a
// downward linear search, an O(257) update.
class ReferenceDecoder {
public:
    ReferenceDecoder(std::span<const uint8_t> bytes, uint32_t storedCount) : bytes_(bytes) {
        for (int i = -1; i <= 256; ++i) totals(i) = static_cast<int16_t>(i + 1);
        byteLimit_ = int64_t{storedCount} + 1;
        for (int i = 0; i < 16; ++i) code_ = (code_ << 1) | static_cast<uint32_t>(InputBit());
    }

    int DecodeSymbol() {
        const int32_t scale = totals(256);
        const int32_t range = int32_t(high_) - int32_t(low_) + 1;
        const int16_t count = static_cast<int16_t>(((int32_t(code_) - int32_t(low_) + 1) * scale - 1) / range);
        int s = 255;
        while (s >= 0 && count < totals(s)) --s;
        const uint32_t oldLow = low_;
        high_ = (oldLow + (totals(s + 1) * range) / scale - 1) & 0xFFFF;
        low_ = (oldLow + (totals(s) * range) / scale) & 0xFFFF;
        for (;;) {
            if ((low_ & 0x8000) == (high_ & 0x8000)) {
            } else if ((low_ & 0x4000) && !(high_ & 0x4000)) {
                code_ ^= 0x4000;
                low_ &= 0x3FFF;
                high_ |= 0x4000;
            } else {
                break;
            }
            low_ = (low_ << 1) & 0xFFFF;
            high_ = ((high_ << 1) | 1) & 0xFFFF;
            code_ = ((code_ << 1) & 0xFFFF) + static_cast<uint32_t>(InputBit());
        }
        for (int i = s + 1; i <= 256; ++i) ++totals(i);
        if (totals(256) == 16383) {
            for (int i = 0; i <= 256; ++i) {
                totals(i) = static_cast<int16_t>(totals(i) / 2);
                if (totals(i) <= totals(i - 1)) totals(i) = static_cast<int16_t>(totals(i - 1) + 1);
            }
        }
        return s;
    }

    int16_t& totals(int i) { return totals_[static_cast<size_t>(i + 1)]; }

private:
    // Test inputs never end early: past the data the reference reads zeros, like past the limit.
    int InputBit() {
        if (bitsLeft_ > 0) return (current_ >> --bitsLeft_) & 1;
        if (++taken_ > byteLimit_ || static_cast<size_t>(taken_ - 1) >= bytes_.size()) return 0;
        current_ = bytes_[static_cast<size_t>(taken_ - 1)];
        bitsLeft_ = 7;
        return current_ >> 7;
    }

    std::span<const uint8_t> bytes_;
    std::array<int16_t, 258> totals_{};
    int64_t byteLimit_ = 0, taken_ = 0;
    uint32_t code_ = 0, low_ = 0, high_ = 0xFFFF, current_ = 0;
    int bitsLeft_ = 0;
};

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int skew) {
    std::vector<uint8_t> bytes(n);
    uint32_t state = seed;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        b = skew == 0 ? static_cast<uint8_t>(r) : static_cast<uint8_t>((r % 100) < 90 ? r % skew : r);
    }
    return bytes;
}

TEST(ArithmeticCoder, TreeModelMatchesPlainCumulativeCountsThroughHalvings) {
    CAdaptiveByteModel model;
    std::array<int32_t, 258> plain{}; // plain[i + 1] = totals[i]
    for (int i = -1; i <= 256; ++i) plain[static_cast<size_t>(i + 1)] = i + 1;
    const std::vector<uint8_t> symbols = RandomBytes(60000, 3, 5); // skewed: many halvings
    for (uint8_t s : symbols) {
        const int index = s + 1;
        model.Update(index);
        for (int i = index; i <= 256; ++i) ++plain[static_cast<size_t>(i + 1)];
        if (plain[257] == 16383)
            for (int i = 0; i <= 256; ++i) {
                int32_t& t = plain[static_cast<size_t>(i + 1)];
                t /= 2;
                if (t <= plain[static_cast<size_t>(i)]) t = plain[static_cast<size_t>(i)] + 1;
            }
        ASSERT_EQ(model.scale(), plain[257]);
    }
    EXPECT_EQ(plain[0], 0);
    for (int index = 0; index <= 257; ++index)
        EXPECT_EQ(model.CumulativeBelow(index), plain[static_cast<size_t>(index)]) << "index " << index;
    for (int index = 0; index < 257; ++index) EXPECT_GE(model.frequency(index), 1);
    // The search agrees with a downward linear search for every count, including out of range.
    for (int32_t count = -3; count <= model.scale() + 3; ++count) {
        int expected = 256;
        while (expected > 0 && count < plain[static_cast<size_t>(expected)]) --expected;
        int32_t below = 0;
        ASSERT_EQ(model.FindSymbol(count, below), expected) << "count " << count;
        ASSERT_EQ(below, plain[static_cast<size_t>(expected)]);
    }
}

TEST(ArithmeticCoder, DecoderMatchesReferenceOnArbitraryBytes) {
    // Arbitrary input decodes to some symbols; both decoders must give the same ones,
    // including the extra lowest symbol (-1) and the counts past scale that garbage yields.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const std::vector<uint8_t> bytes = RandomBytes(3000, seed, seed % 2 == 0 ? 0 : 3);
        const uint32_t storedCount = seed % 3 == 0 ? 1000 : 2999; // some read past the limit
        ReferenceDecoder reference(bytes, storedCount);
        WlmByteSource source(bytes);
        CArithmeticDecoder decoder;
        decoder.InitModel();
        ASSERT_TRUE(decoder.StartDecoding(source, storedCount));
        for (int n = 0; n < 20000; ++n) {
            const int expected = reference.DecodeSymbol();
            const int got = decoder.DecodeSymbol();
            ASSERT_NE(got, CArithmeticDecoder::kEndOfData) << "seed " << seed << " symbol " << n;
            ASSERT_EQ(got, expected) << "seed " << seed << " symbol " << n;
        }
    }
}

struct RoundTripCase {
    const char* name;
    size_t length;
    int skew; // 0 = uniform bytes, k = 90 % of bytes below k
};

class ArithmeticRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ArithmeticRoundTrip, DecoderTakesExactlyTheBlockAndGetsTheSymbolsBack) {
    const RoundTripCase& c = GetParam();
    const std::vector<uint8_t> symbols = RandomBytes(c.length, 11, c.skew);
    CArithmeticEncoder encoder;
    for (uint8_t s : symbols) encoder.EncodeByte(s);
    std::vector<uint8_t> block = encoder.Finish();
    ASSERT_GE(block.size(), 2u);
    const uint8_t sentinel = 0xA5;
    block.push_back(sentinel); // the next field of a file

    // Stored count D - 1 (tight) and D: the same symbols, the cursor right after the block.
    for (uint32_t storedCount : {static_cast<uint32_t>(block.size() - 2), static_cast<uint32_t>(block.size() - 1)}) {
        WlmByteSource source(block);
        CArithmeticDecoder decoder;
        decoder.InitModel();
        ASSERT_TRUE(decoder.StartDecoding(source, storedCount));
        std::vector<uint8_t> decoded(symbols.size());
        ASSERT_TRUE(decoder.DecodeBytes(decoded.data(), decoded.size()));
        EXPECT_EQ(decoded, symbols) << c.name << " L=" << storedCount;
        EXPECT_EQ(source.position(), block.size() - 1) << c.name << " L=" << storedCount;
        uint8_t next = 0;
        ASSERT_TRUE(source.ReadByte(next));
        EXPECT_EQ(next, sentinel);
    }

    // One byte short of the block: the decoder reports the end of the data.
    const std::span<const uint8_t> cut(block.data(), block.size() - 2);
    WlmByteSource shortSource(cut);
    CArithmeticDecoder decoder;
    decoder.InitModel();
    std::vector<uint8_t> decoded(symbols.size());
    const bool complete = decoder.StartDecoding(shortSource, static_cast<uint32_t>(block.size() - 2)) &&
                          decoder.DecodeBytes(decoded.data(), decoded.size());
    EXPECT_FALSE(complete) << c.name;
    EXPECT_TRUE(decoder.endOfData()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Blocks, ArithmeticRoundTrip,
                         ::testing::Values(RoundTripCase{"empty", 0, 0}, RoundTripCase{"one", 1, 0},
                                           RoundTripCase{"uniform", 50000, 0}, RoundTripCase{"skewed", 50000, 4},
                                           RoundTripCase{"mostlyZero", 200000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vistrel
