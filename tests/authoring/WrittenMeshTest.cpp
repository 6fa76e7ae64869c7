// The converter writes its file straight from the builder's arrays. That file must be
// the one the scene writer gives for the same meshes laid out as a scene, byte for byte:
// the base derived by undoing every split, numbered base first, the records merged.

#include "ProceduralMeshes.h"
#include "authoring/SceneAssembly.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel::testing {
namespace {

// Takes the meshes by value because the assembly calls consume the scene they are given. A second
// mesh gets material 1 of the two, so the two-object case also carries an explicit material index
// into both files.
ImportedScene SceneOf(std::vector<ImportedMesh> meshes) {
    ImportedScene imported;
    imported.meshes = std::move(meshes);
    imported.materials.resize(2);
    if (imported.meshes.size() > 1) imported.meshes[1].material = 1;
    return imported;
}

// A null `objects` picks the overload that writes the scene's own objects; otherwise the listed
// objects are written, with `scene` supplying the rest. A failed write fails the test with its
// message but still returns the bytes written so far.
std::vector<uint8_t> Written(const Scene& scene, const std::vector<const WrittenObject*>* objects) {
    MemoryStream out;
    std::string error;
    const bool written = objects == nullptr ? WriteScene3dp(scene, SceneFileFlags{}, out, error)
                                            : WriteScene3dp(scene, *objects, SceneFileFlags{}, out, error);
    EXPECT_TRUE(written) << error;
    return out.bytes();
}

TEST(WrittenMesh, TheFileFromTheBuildersArraysIsTheOneTheSceneGives) {
    struct Case {
        const char* what;
        std::vector<ImportedMesh> meshes;
        BaseSize size;
    };
    // Each size sets one of its two members and leaves the other 0: the torus asks for 40 faces,
    // the other cases use the second member. 65535 is the largest value a 16-bit index can hold.
    const Case cases[] = {
        {"a sphere with texture coordinates", {SphereMesh(20, 30, true)}, {0, 0.05}},
        {"a torus without, to a face count", {TorusMesh(24, 16, false)}, {40, 0}},
        {"two objects, one of many groups", {SphereMesh(12, 16, true), SpheresMesh(5, 6, 8)}, {0, 0.1}},
        {"more than 65535 slots: wide indices", {GridMesh(190, false)}, {0, 0.02}},
    };
    for (const Case& c : cases) {
        // Both routes start from their own copy of the case's meshes, since the assembly moves out
        // of what it gets.
        ImportedScene viaScene = SceneOf(c.meshes);
        Scene scene;
        AssemblyReport sceneReport;
        AuthoringReport problem;
        ASSERT_TRUE(AssembleScene(std::move(viaScene), c.size, nullptr, scene, sceneReport, problem)) << c.what;

        Scene header;
        std::vector<WrittenMesh> meshes;
        AssemblyReport tablesReport;
        ASSERT_TRUE(AssembleSceneForWriting(SceneOf(c.meshes), c.size, nullptr, header, meshes, tablesReport, problem))
            << c.what;
        // The list holds pointers, not objects, so `meshes` must stay alive and unchanged until
        // the file is written.
        const std::vector<const WrittenObject*> objects = InWrittenOrder(meshes);
        EXPECT_EQ(Written(header, &objects), Written(scene, nullptr)) << c.what;
        // The reports are not part of the file, so equal bytes say nothing about them and they are
        // compared on their own.
        EXPECT_EQ(tablesReport.splitCount, sceneReport.splitCount) << c.what;
        EXPECT_EQ(tablesReport.baseFaces, sceneReport.baseFaces) << c.what;
        // An assertion, not an expectation: the loop below indexes both vectors with one counter.
        ASSERT_EQ(tablesReport.renumberings.size(), sceneReport.renumberings.size()) << c.what;
        for (size_t i = 0; i < tablesReport.renumberings.size(); ++i) {
            EXPECT_EQ(tablesReport.renumberings[i].vertexSlot, sceneReport.renumberings[i].vertexSlot) << c.what;
            EXPECT_EQ(tablesReport.renumberings[i].faceSlot, sceneReport.renumberings[i].faceSlot) << c.what;
        }
    }
}

TEST(WrittenMesh, ASplitThatDoesNotUndoOrLeavesAFaceBehindIsRefused) {
    const ImportedMesh sphere = SphereMesh(10, 12, false);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the face count
        // is passed in so that a case can name a slot past the end, N + 7 where the valid ones are
        // 0 to N - 1.
        void (*spoil)(VertexSplit& record, int32_t faceCount);
        bool lastUndone; // or an early one, which later undos would trip over
        const char* message;
    };
    const Case cases[] = {
        {"a new face that is not there", [](VertexSplit& r, int32_t faces) { r.leftFace = faces + 7; }, false, "group 0"},
        {"a moved face left out", [](VertexSplit& r, int32_t) {
             // Drops the first moved face, which needs a non-empty list; the test asserts that
             // before it calls `spoil`.
             std::vector<int32_t> kept(r.movedFaces.begin() + 1, r.movedFaces.end());
             r.movedFaces = kept;
         }, true, "a face at a vertex it removes"},
    };
    for (const Case& c : cases) {
        CoarsenedMesh coarsened;
        AuthoringReport problem;
        // Coarsened anew for each case, because the previous one was spoiled and then moved away.
        ASSERT_TRUE(CoarsenMesh(sphere, BaseSize{0, 0.1}, nullptr, coarsened, problem));
        std::vector<VertexSplit>& splits = coarsened.history.splitsOfGroup.at(0);
        // Undone in collapse order: the last collapse is undone last.
        VertexSplit& record = c.lastUndone ? splits.back() : splits[3];
        ASSERT_FALSE(record.movedFaces.empty());
        c.spoil(record, static_cast<int32_t>(sphere.triangles.size()));
        WrittenMesh written;
        SlotRenumbering baseFirst;
        std::string error;
        EXPECT_FALSE(MakeWrittenMesh(sphere, std::move(coarsened), written, baseFirst, error)) << c.what;
        // The message is checked too, since a refusal for some other reason would also return
        // false.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
} // namespace vistrel::testing
