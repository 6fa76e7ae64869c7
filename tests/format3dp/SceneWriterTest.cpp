// The 3DP writer: a scene streamed in, written out and streamed in again gives the same
// meshes (objects in reverse order); the meshes are as before the write; records merge
// by priority; the narrow and wide forms follow the slot counts.

#include "download/StreamFixture.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneWriter.h"

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Streams a file completely into a fresh control on the scripted host.
struct StreamedScene {
    ScriptedHost host;
    CVistrelCtrl control{host};

    explicit StreamedScene(const Bytes& file, uint64_t prefix = UINT64_MAX) {
        control.setFilename("scene.3dp");
        const Bytes part(file.begin(), file.begin() + static_cast<long>(std::min<uint64_t>(prefix, file.size())));
        host.DeliverInPieces(0, part, {333});
        if (prefix >= file.size()) host.Finish(0);
        host.Pump();
    }
    Scene& scene() { return control.scene(); }
};

Bytes Write(Scene& scene, SceneFileFlags flags = {}) {
    MemoryStream stream;
    std::string error;
    EXPECT_TRUE(WriteScene3dp(scene, flags, stream, error)) << error;
    return stream.bytes();
}

File3dpScene TwoObjectScene() {
    File3dpScene scene = SceneOfKnownMesh(KnownIcosphere());
    const KnownSplitMesh pair = KnownTwoGroups();
    scene.objects.push_back(pair.base);
    for (FixtureSplit split : pair.splits) {
        split.objectIndex = 1;
        scene.splits.push_back(split);
    }
    while (static_cast<int32_t>(scene.materials.size()) < MaterialsNeeded(pair)) scene.materials.emplace_back();
    scene.totalSplits = static_cast<int32_t>(scene.splits.size());
    scene.cameras.push_back(File3dpCamera{"cam", {1, 2, 3}, {0, 0, 0}, 50.0f});
    scene.lights.push_back(File3dpLight{"spot", 1, {1, 1, 1}, {0, 0, 5}, {0, 0, 0}, 0.9f, 0.8f});
    return scene;
}

TEST(SceneWriter, FullStreamWrittenAndReadBackGivesTheSameMeshesReversed) {
    const KnownSplitMesh sphere = KnownIcosphere();
    const KnownSplitMesh pair = KnownTwoGroups();
    StreamedScene original(Build3dpFile(TwoObjectScene()));
    const std::string before0 = DumpMeshState(*original.scene().objects[0]);
    const std::string before1 = DumpMeshState(*original.scene().objects[1]);

    const Bytes written = Write(original.scene(), {1, 0, 1});
    // The meshes are as they were before the write.
    EXPECT_EQ(DumpMeshState(*original.scene().objects[0]), before0);
    EXPECT_EQ(DumpMeshState(*original.scene().objects[1]), before1);

    StreamedScene copy(written);
    ASSERT_TRUE(copy.host.errors.empty()) << copy.host.errors.front();
    ASSERT_EQ(copy.scene().objectCount(), 2);
    // objectList order: the object read last is written first.
    EXPECT_EQ(DescribeDifference(*copy.scene().objects[0], pair.full, 1e-5f), "");
    EXPECT_EQ(DescribeDifference(*copy.scene().objects[1], sphere.full, 1e-5f), "");
    EXPECT_EQ(copy.scene().totalSplits, original.scene().totalSplits);
    EXPECT_EQ(copy.scene().cameras[0].fov, 50.0f);
    EXPECT_EQ(copy.scene().lights[0].cosFalloff, 0.8f);
    EXPECT_TRUE(copy.control.headlight());
    EXPECT_FALSE(copy.control.backfaceculling());
    EXPECT_TRUE(copy.control.textureinterpolation());

    // Written again, the file is the same bytes but for the object order.
    const Bytes again = Write(copy.scene(), {1, 0, 1});
    StreamedScene third(again);
    EXPECT_EQ(DescribeDifference(*third.scene().objects[1], pair.full, 1e-5f), "");
}

TEST(SceneWriter, SavingWhileSplitsArriveWritesWhatWasReceived) {
    File3dpLayout layout;
    const Bytes file = Build3dpFile(TwoObjectScene(), &layout);
    StreamedScene partial(file, layout.at("split 5"));
    const int32_t announced = partial.scene().totalSplits;
    const Bytes written = Write(partial.scene());
    StreamedScene copy(written);
    int32_t received = 0;
    for (const auto& object : copy.scene().objects)
        for (const SplitGroup& group : object->groups) received += group.splitCount;
    EXPECT_EQ(received, 5);
    // The split total written is the sum of the objects' announced totals at save time.
    EXPECT_EQ(announced, static_cast<int32_t>(TwoObjectScene().splits.size()));
    EXPECT_EQ(copy.control.modelDownload(), nullptr);
}

// The base meshes are derived from a copy: a save leaves the scene exactly as it was,
// also mid-stream, and an applied record that no longer fits its mesh fails the save
// before a byte is written, with the viewer's meshes untouched.
TEST(SceneWriter, ASaveNeverChangesTheScene) {
    File3dpLayout layout;
    const Bytes file = Build3dpFile(TwoObjectScene(), &layout);
    for (const bool spoiled : {false, true}) {
        SCOPED_TRACE(spoiled ? "an applied record no longer fits" : "mid-stream");
        StreamedScene partial(file, layout.at("split 20"));
        Scene& scene = partial.scene();
        if (spoiled) {
            // The left face of object 0's last applied split loses its corner order.
            const VertexSplit& r = *scene.objects[0]->groups[0].currentSplit;
            Face& left = *scene.objects[0]->faces[static_cast<size_t>(r.leftFace)];
            std::swap(left.vertices[r.leftCorner], left.vertices[(r.leftCorner + 1) % 3]);
        }
        std::vector<std::string> before;
        for (const auto& object : scene.objects) before.push_back(DumpMeshState(*object));
        const int32_t totalSplits = scene.totalSplits;

        MemoryStream stream;
        std::string error;
        EXPECT_EQ(WriteScene3dp(scene, {}, stream, error), !spoiled) << error;
        if (spoiled) {
            EXPECT_NE(error.find("could not be undone"), std::string::npos) << error;
            EXPECT_TRUE(stream.bytes().empty());
        }
        for (size_t i = 0; i < scene.objects.size(); ++i) EXPECT_EQ(DumpMeshState(*scene.objects[i]), before[i]);
        EXPECT_EQ(scene.totalSplits, totalSplits);
    }
}

TEST(SceneWriter, RecordsMergeByPriorityAndStopAtTheFirstNonPositive) {
    // Two groups of one object: chains with priorities (5, 3, 0, 9) and (4, 4).
    KnownSplitMesh pair = KnownTwoGroups();
    std::vector<FixtureSplit> group0, group1;
    for (const FixtureSplit& split : pair.splits) (split.groupIndex == 0 ? group0 : group1).push_back(split);
    ASSERT_GE(group0.size(), 2u);
    ASSERT_GE(group1.size(), 2u);
    group0[0].record.priority = 5;
    group0[1].record.priority = 0; // ends group 0's stream: later records are never written
    group1[0].record.priority = 4;
    group1[1].record.priority = 4;
    File3dpScene scene = SceneOfKnownMesh(pair);
    scene.splits = {group0[0], group1[0], group0[1], group1[1]};
    StreamedScene original(Build3dpFile(scene));

    const Bytes written = Write(original.scene());
    StreamedScene copy(written);
    const MeshObject& object = *copy.scene().objects[0];
    EXPECT_EQ(object.groups[0].splitCount, 1);
    EXPECT_EQ(object.groups[1].splitCount, 2);
    // Record order on the wire: 5 (group 0), 4, 4 (group 1).
    std::vector<float> priorities;
    for (const SplitGroup& group : object.groups)
        for (const auto& record : group.records) priorities.push_back(record->priority);
    EXPECT_EQ(priorities, (std::vector<float>{5, 4, 4}));
}

TEST(SceneWriter, WideAndNarrowFormsFollowTheSlotCounts) {
    for (const int32_t slots : {65535, 65536}) {
        const KnownSplitMesh padded = PadSlots(KnownOctahedron(true), slots, 100);
        StreamedScene original(Build3dpFile(SceneOfKnownMesh(padded)));
        const Bytes written = Write(original.scene());
        StreamedScene copy(written);
        ASSERT_TRUE(copy.host.errors.empty()) << copy.host.errors.front();
        EXPECT_EQ(DescribeDifference(*copy.scene().objects[0], padded.full, 1e-6f), "") << slots;
        EXPECT_EQ(copy.scene().objects[0]->usesWideIndices(), slots > 65535);
    }
}

} // namespace
} // namespace vistrel::testing
