// Every prefix and every single-byte corruption of a small valid file must either be
// refused with an error inside the file or parse into a scene that keeps every mesh
// invariant: never a crash, a hang, or a read outside the (exactly sized) buffer.

#include "ParsedSceneChecks.h"
#include "support/Scene3dpBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vistrel {
namespace {

using namespace vistrel::testing;
using Bytes = std::vector<uint8_t>;

// Every kind of record once: cameras, an omni and a spot light, a used and an unused
// map slot, a textured object, and a wide-form object with empty slots and two groups.
File3dpScene SweepScene() {
    File3dpScene scene = SmallFile3dpScene();
    scene.lights.push_back(File3dpLight{"spot", 1, {1, 1, 1}, {0, 0, 4}, {0, 0, 0}, 0.9f, 0.8f});
    FixtureMesh wide = TwoTriangleSquare("wide");
    wide.wideFaces = true;
    wide.vertices.insert(wide.vertices.begin(), std::nullopt);
    wide.faces.push_back(std::nullopt);
    for (auto& face : wide.faces) {
        if (face) for (int32_t& c : face->corners) ++c;
    }
    wide.faces[1]->group = 1;
    wide.groups.push_back(FixtureGroup{1, 3, -1, {}, 1, 1});
    scene.objects.push_back(wide);
    return scene;
}

void ExpectSoundOutcome(const Bytes& file, const std::string& variant) {
    const ParseOutcome parsed = ParseFile(file);
    if (!parsed.ok) {
        EXPECT_LT(static_cast<int>(parsed.error.code), kDiagnosticCodeCount) << variant;
        EXPECT_GE(parsed.error.offset, std::min<uint64_t>(6, file.size())) << variant << ": " << parsed.error.ToString();
        EXPECT_LE(parsed.error.offset, file.size()) << variant << ": " << parsed.error.ToString();
        return;
    }
    EXPECT_EQ(FindBrokenInvariant(*parsed.scene), "") << variant;
    int32_t sceneLength = 0;
    std::memcpy(&sceneLength, file.data() + 8, 4);
    EXPECT_EQ(parsed.endPosition, 6u + static_cast<uint64_t>(sceneLength)) << variant;
    EXPECT_EQ(parsed.depth, -1) << variant;
}

TEST(SceneSweep, EveryPrefixIsRefusedUntilTheSceneChunkIsComplete) {
    File3dpLayout layout;
    const Bytes file = Build3dpFile(SweepScene(), &layout);
    const uint64_t sceneEnd = 6 + layout.sceneChunkLength;
    for (size_t length = 0; length <= file.size(); ++length) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const ParseOutcome parsed = ParseFile(prefix);
        EXPECT_EQ(parsed.ok, length >= sceneEnd) << "prefix of " << length << " bytes: " << parsed.error.ToString();
        ExpectSoundOutcome(prefix, "prefix of " + std::to_string(length) + " bytes");
    }
}

// The same cuts with the scene chunk and the sub-chunk around the cut shortened to end
// there, so that the truncation falls inside records instead of failing on framing.
TEST(SceneSweep, EveryCutInsideARecordIsRefusedOrParsesSoundly) {
    File3dpLayout layout;
    const Bytes file = Build3dpFile(SweepScene(), &layout);
    const uint64_t sceneEnd = 6 + layout.sceneChunkLength;
    std::vector<uint64_t> subChunks;
    for (const auto& [name, offset] : layout.offsets)
        if (name.rfind("chunk ", 0) == 0) subChunks.push_back(offset);

    int refused = 0;
    for (uint64_t cut = 63; cut < sceneEnd; ++cut) {
        Bytes variant(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        PatchI32(variant, 8, static_cast<int32_t>(cut - 6));
        for (uint64_t start : subChunks) {
            int32_t length = 0;
            std::memcpy(&length, file.data() + start + 2, 4);
            if (start + 6 <= cut && cut < start + static_cast<uint64_t>(length))
                PatchI32(variant, start + 2, static_cast<int32_t>(cut - start));
        }
        const ParseOutcome parsed = ParseFile(variant);
        refused += !parsed.ok;
        ExpectSoundOutcome(variant, "cut at " + std::to_string(cut));
    }
    // Most cuts break a record; some land between records or on unread bytes.
    EXPECT_GT(refused, static_cast<int>((sceneEnd - 63) / 2));
}

TEST(SceneSweep, EverySingleByteCorruptionIsRefusedOrParsesSoundly) {
    File3dpLayout layout;
    const Bytes file = Build3dpFile(SweepScene(), &layout);
    const uint64_t sceneEnd = 6 + layout.sceneChunkLength;
    int parsedCount = 0, refusedCount = 0;
    for (uint64_t offset = 6; offset < sceneEnd; ++offset) {
        const uint8_t original = file[offset];
        for (const uint8_t replacement : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(original ^ 0x80),
                                          static_cast<uint8_t>(original + 1)}) {
            if (replacement == original) continue;
            Bytes variant = file;
            variant[offset] = replacement;
            const ParseOutcome parsed = ParseFile(variant);
            (parsed.ok ? parsedCount : refusedCount) += 1;
            ExpectSoundOutcome(variant, "byte " + std::to_string(offset) + " = " + std::to_string(replacement));
        }
    }
    // Both outcomes occur: floats and names change freely, counts and indices do not.
    EXPECT_GT(parsedCount, 0);
    EXPECT_GT(refusedCount, 0);
}

} // namespace
} // namespace vistrel
