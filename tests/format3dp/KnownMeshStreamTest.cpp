// Files built from meshes with known splits: the parsed base mesh must be exactly the
// object the reader is meant to build, and streaming the file's split records through
// the refinement must rebuild the full mesh. The builder's split encoder is also checked
// against the independent one of the split fixtures.

#include "ParsedSceneChecks.h"
#include "support/MeshChecks.h"
#include "support/Scene3dpBuilder.h"
#include "support/SplitFixture.h"

#include "format3dp/MemoryStream.h"
#include "refine/Refinement.h"

#include <gtest/gtest.h>

#include <span>

namespace vistrel {
namespace {

using namespace vistrel::testing;

struct KnownCase {
    const char* name;
    KnownSplitMesh (*make)();
};

const KnownCase kKnownCases[] = {
    {"OctahedronWithTexCoords", [] { return KnownOctahedron(true); }},
    {"Icosphere", [] { return KnownIcosphere(); }},
    {"TwoGroups", [] { return KnownTwoGroups(); }},
    {"IcosphereInWideSlots", [] { return PadSlots(KnownIcosphere(), 70000, 200); }},
    {"IcosphereIn65535Slots", [] { return PadSlots(KnownIcosphere(), 65535, 65535); }},
};

File3dpScene SceneOf(const KnownSplitMesh& known) {
    File3dpScene scene;
    scene.materials.resize(static_cast<size_t>(MaterialsNeeded(known)));
    scene.objects = {known.base};
    scene.splits = known.splits;
    scene.totalSplits = static_cast<int32_t>(known.splits.size());
    return scene;
}

class KnownMeshFile : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownMeshFile, ParsesToTheBaseMeshAndStreamsToTheFullMesh) {
    const KnownSplitMesh known = GetParam().make();
    const bool wide = known.base.vertices.size() > 65535 || known.base.faces.size() > 65535;
    for (const FixtureSplit& split : known.splits) ASSERT_EQ(Encode3dpSplitRecord(split, wide), EncodeSplitRecord(split, wide));

    File3dpLayout layout;
    const std::vector<uint8_t> file = Build3dpFile(SceneOf(known), &layout);
    MemoryStream stream{std::span<const uint8_t>(file)};
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    Scene scene;
    SceneFileFlags flags;
    Diagnostic error;
    ASSERT_TRUE(ParseBaseScene(reader, scene, flags, error)) << error.ToString();
    ASSERT_EQ(scene.objectCount(), 1);
    MeshObject& object = *scene.objects[0];
    EXPECT_EQ(DumpMeshState(object), DumpMeshState(*BuildMeshObject(known.base)));
    EXPECT_EQ(object.splitTotal, static_cast<int32_t>(known.splits.size()));

    // The split stream, as the download reads it: chunk 6, the total, then records.
    ASSERT_TRUE(reader.BeginChunk());
    ASSERT_EQ(reader.chunkType, 6);
    uint8_t total[4];
    ASSERT_EQ(reader.Read(total, 4), 4u);
    size_t received = 0;
    while (!reader.AtChunkEnd()) {
        uint8_t head[kSplitHeadBytes];
        ASSERT_EQ(reader.Read(head, sizeof head), sizeof head);
        const int32_t objectIndex = head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24;
        const int32_t groupIndex = head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24;
        const auto moved = static_cast<uint16_t>(head[8] | head[9] << 8);
        std::vector<uint8_t> payload(static_cast<size_t>(SplitPayloadSize(object, moved)));
        ASSERT_EQ(reader.Read(payload.data(), payload.size()), payload.size());
        Diagnostic refusal;
        ASSERT_TRUE(ReceiveSplit(scene, objectIndex, groupIndex, moved, payload, &refusal))
            << "record " << received << ": " << refusal.ToString();
        ++received;
    }
    EXPECT_EQ(received, known.splits.size());
    EXPECT_EQ(CheckMeshInvariants(object), "");
    EXPECT_EQ(DescribeDifference(object, known.full, 1e-5f), "");
}

INSTANTIATE_TEST_SUITE_P(Format3dp, KnownMeshFile, ::testing::ValuesIn(kKnownCases),
                         [](const auto& info) { return info.param.name; });

// The parser's own invariant check and the shared one agree on every parsed mesh.
TEST(KnownMeshFile, SharedInvariantChecksAcceptEveryParsedBaseMesh) {
    for (const KnownCase& c : kKnownCases) {
        const ParseOutcome parsed = ParseFile(Build3dpFile(SceneOf(c.make())));
        ASSERT_TRUE(parsed.ok) << c.name << ": " << parsed.error.ToString();
        EXPECT_EQ(CheckMeshInvariants(*parsed.scene->objects[0]), "") << c.name;
        EXPECT_EQ(FindBrokenInvariant(*parsed.scene), "") << c.name;
    }
}

} // namespace
} // namespace vistrel
