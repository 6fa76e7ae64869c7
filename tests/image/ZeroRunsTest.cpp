// Zero-run expansion on hand-written streams, its refusals, and pack -> expand.

#include <gtest/gtest.h>

#include <vector>

#include "image/ZeroRuns.h"

namespace vistrel {
namespace {

// A control byte c is read as signed: negative means 1 - c zeros, otherwise c + 1 literals follow.
// So 0xFF is -1 and gives 2 zeros, where an unsigned reading would announce 256 literals.
TEST(ZeroRuns, ControlBytesExpandAsSigned) {
    // 0xFF: 2 zeros; 0x80: 129 zeros; 0x7F: 128 literals; 0x00: one literal.
    std::vector<uint8_t> packed = {0xFF, 0x00, 0x42, 0x80, 0x7F};
    for (int i = 0; i < 128; ++i) packed.push_back(static_cast<uint8_t>(i + 1));
    std::vector<uint8_t> expected(2, 0);
    expected.push_back(0x42);
    expected.insert(expected.end(), 129, 0);
    for (int i = 0; i < 128; ++i) expected.push_back(static_cast<uint8_t>(i + 1));

    // The non-zero filler exposes zeros that were counted but never written.
    std::vector<uint8_t> out(expected.size(), 0xEE);
    ASSERT_EQ(ExpandZeroRuns(packed, out), ZeroRunResult::Ok);
    EXPECT_EQ(out, expected);
}

TEST(ZeroRuns, MalformedStreamsAreRefused) {
    struct Case {
        std::vector<uint8_t> packed;
        size_t outSize;
        ZeroRunResult expected;
    };
    // Ok needs the output filled exactly, so an empty stream passes only for an empty output. The
    // truncated case has room for all 4 literals, which keeps Overflow from hiding it.
    const Case cases[] = {
        {{0xFF}, 1, ZeroRunResult::Overflow},             // 2 zeros into 1 byte
        {{0x02, 1, 2, 3}, 2, ZeroRunResult::Overflow},    // 3 literals into 2 bytes
        {{0x03, 1, 2}, 8, ZeroRunResult::TruncatedLiteral}, // 4 literals announced, 2 present
        {{0xFF}, 3, ZeroRunResult::ShortOutput},          // stream ends early
        {{}, 1, ZeroRunResult::ShortOutput},
        {{}, 0, ZeroRunResult::Ok},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.outSize);
        EXPECT_EQ(ExpandZeroRuns(c.packed, out), c.expected) << "packed size " << c.packed.size();
    }
}

TEST(ZeroRuns, PackThenExpandGivesTheBytesBack) {
    std::vector<uint8_t> bytes;
    uint32_t state = 5;
    for (int block = 0; block < 400; ++block) {
        state = state * 1664525u + 1013904223u;
        const size_t length = (state >> 8) % 300;
        const bool zeros = (state >> 20) % 2 == 0;
        // The low bit is forced on so that a literal block holds no zeros. Blocks reach 299 bytes,
        // beyond the 129 zeros or 128 literals one control byte can cover, so long runs must be
        // split.
        for (size_t i = 0; i < length; ++i) bytes.push_back(zeros ? 0 : static_cast<uint8_t>((state >> (i % 24)) | 1));
        bytes.push_back(0); // single zeros between literals
    }
    std::vector<uint8_t> packed;
    PackZeroRuns(bytes, packed);
    // Allows one control byte per 128 bytes, rounded up: 300 literals may take 303 bytes. A lone
    // zero has to travel as a literal, since the shortest zero run is 2.
    EXPECT_LE(packed.size(), bytes.size() + bytes.size() / 128 + 1);
    std::vector<uint8_t> out(bytes.size());
    ASSERT_EQ(ExpandZeroRuns(packed, out), ZeroRunResult::Ok);
    EXPECT_EQ(out, bytes);
}

} // namespace
} // namespace vistrel
