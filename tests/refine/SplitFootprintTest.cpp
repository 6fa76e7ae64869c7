// The footprint check of a split's change: a right apply and undo change nothing outside
// the elements the record names, and a change that strays one step beyond them is caught
// and named.

#include "refine/internal/SplitFootprint.h"

#include "RefineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vistrel::testing {
namespace {

bool Named(const VertexSplit& r, int32_t faceSlot) {
    const int32_t named[] = {r.leftFace, r.rightFace, r.leftOuter[0], r.leftOuter[1], r.rightOuter[0], r.rightOuter[1]};
    return std::find(std::begin(named), std::end(named), faceSlot) != std::end(named) ||
           std::find(r.movedFaces.begin(), r.movedFaces.end(), faceSlot) != r.movedFaces.end();
}

TEST(SplitFootprint, ApplyAndUndoChangeOnlyWhatTheRecordNames) {
    const KnownSplitMesh& known = CachedIcosphere();
    const auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    for (size_t k = 0; k < known.splits.size(); ++k) {
        const SplitFootprint footprint(object, known.splits[k].record);
        ASSERT_TRUE(Receive(*scene, known.splits[k])) << "split " << k;
        EXPECT_EQ(footprint.ChangesOutside(object), "") << "split " << k;
    }
    for (size_t k = known.splits.size(); k-- > 0;) {
        const SplitFootprint footprint(object, known.splits[k].record);
        ASSERT_TRUE(UndoSplit(object, known.splits[k].groupIndex)) << "undo " << k;
        EXPECT_EQ(footprint.ChangesOutside(object), "") << "undo " << k;
    }
}

// An apply that also writes to a face or vertex one step beyond those it names.
TEST(SplitFootprint, AChangeBeyondTheNamedElementsIsNamed) {
    const KnownSplitMesh& known = CachedIcosphere();
    struct Stray {
        const char* name;
        std::function<void(MeshObject&, Face& unnamedNeighbour)> write;
        const char* expected;
    };
    const Stray strays[] = {
        {"a neighbour's neighbour link", [](MeshObject&, Face& f) { std::swap(f.neighbours[0], f.neighbours[1]); },
         ": neighbours"},
        {"a neighbour's normal", [](MeshObject&, Face& f) { f.normal.x += 1.0f; }, ": normal"},
        {"a far corner's position",
         [](MeshObject&, Face& f) {
             for (Vertex* corner : f.vertices) corner->position.z += 0.5f;
         },
         "vertex slot"},
    };
    for (const Stray& stray : strays) {
        SCOPED_TRACE(stray.name);
        const auto scene = BaseScene(known);
        MeshObject& object = *scene->objects[0];
        const VertexSplit& record = known.splits[0].record;
        const SplitFootprint footprint(object, record);
        ASSERT_TRUE(Receive(*scene, known.splits[0]));
        // A neighbour of the kept outer face that the record does not name.
        Face* unnamed = nullptr;
        for (Face* neighbour : object.faceAt(record.leftOuter[1])->neighbours)
            if (neighbour != nullptr && !Named(record, neighbour->index)) unnamed = neighbour;
        ASSERT_NE(unnamed, nullptr);
        stray.write(object, *unnamed);
        const std::string change = footprint.ChangesOutside(object);
        EXPECT_NE(change.find(stray.expected), std::string::npos) << change;
    }
}

} // namespace
} // namespace vistrel::testing
