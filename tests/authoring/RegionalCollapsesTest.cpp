// Collapsing regions of a mesh on several threads: what a region's run does comes back
// into the whole run, and a region that fails fails the whole call on the caller's thread.

#include "ProceduralMeshes.h"
#include "authoring/CollapseMesh.h"
#include "authoring/CollapseRun.h"
#include "authoring/GreedyCollapses.h"
#include "authoring/RegionalCollapses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>

namespace vistrel::testing {
namespace {

TEST(RegionalCollapses, RegionsComeBackIntoTheWholeMeshAndAFailureReachesTheCaller) {
    CollapseMesh mesh;
    AuthoringReport error;
    ASSERT_TRUE(BuildCollapseMesh(SphereMesh(40, 60, false), mesh, error));
    const std::vector<uint16_t> material(static_cast<size_t>(mesh.faceCount()), 0);
    CollapseRun run(mesh, &material);
    const int32_t before = mesh.aliveFaces;
    std::atomic<int> regions{0};
    double lastProgress = -1;
    CollapseInRegions(
        run, 4, before / 4,
        [&](CollapseRun& region, int32_t target, const std::vector<int32_t>& vertexOf) {
            regions += 1;
            EXPECT_EQ(vertexOf.size(), static_cast<size_t>(region.mesh().vertexCount()));
            CollapseCheapestFirst(region, Placement::Midpoint, target, nullptr, 0, 1);
        },
        [&](double fraction) { lastProgress = fraction; }, 0.0, 0.5);
    EXPECT_EQ(regions, 4);
    EXPECT_EQ(lastProgress, 0.5);
    // Two faces and one vertex per collapse, and as many records.
    EXPECT_GT(run.collapseCount(), 0);
    EXPECT_EQ(mesh.aliveFaces, before - 2 * run.collapseCount());
    int32_t alive = 0;
    for (int32_t f = 0; f < mesh.faceCount(); ++f) alive += mesh.faceAlive[f];
    EXPECT_EQ(alive, mesh.aliveFaces);
    const CollapseHistory history = run.TakeHistory();
    EXPECT_EQ(history.collapseCount, run.collapseCount());
    // Each face's neighbours name it back across the same edge, as a collapse leaves them.
    for (int32_t f = 0; f < mesh.faceCount(); ++f) {
        if (!mesh.faceAlive[f]) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t n = mesh.neighbours[f][k];
            ASSERT_NE(n, kNoFace);
            ASSERT_TRUE(mesh.faceAlive[n]) << "face " << f;
            EXPECT_NE(mesh.CornerOf(n, mesh.corners[f][k]), -1);
            EXPECT_NE(mesh.CornerOf(n, mesh.corners[f][(k + 1) % 3]), -1);
        }
    }

    CollapseRun failing(mesh, &material);
    EXPECT_THROW(CollapseInRegions(
                     failing, 4, mesh.aliveFaces / 2,
                     [](CollapseRun&, int32_t, const std::vector<int32_t>&) { throw std::bad_alloc(); }, nullptr,
                     0.0, 1.0),
                 std::bad_alloc);
}

// A phase run on the packed copy makes the same collapses as on the whole run: the same
// mesh afterwards and the same records (recorded run) or merges (trial run), numbered
// as the whole mesh numbers them. The mesh is coarsened first, so that the packed copy
// numbers its vertices and faces differently from the whole mesh.
TEST(RegionalCollapses, APackedPhaseMakesTheCollapsesOfTheWholeRun) {
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded run" : "trial run");
        CollapseMesh start;
        AuthoringReport error;
        ASSERT_TRUE(BuildCollapseMesh(TorusMesh(40, 30, false), start, error));
        const std::vector<uint16_t> material(static_cast<size_t>(start.faceCount()), 0);
        {
            CollapseRun first(start, &material);
            CollapseCheapestFirst(first, Placement::Midpoint, start.aliveFaces / 3, nullptr, 0, 1);
        }
        const Placement placement = recorded ? Placement::Midpoint : Placement::QuadricMinimizer;
        const int32_t target = start.aliveFaces / 5;
        CollapseMesh whole = start, packed = start;
        CollapseRun wholeRun(whole, recorded ? &material : nullptr);
        CollapseRun packedRun(packed, recorded ? &material : nullptr);
        CollapseCheapestFirst(wholeRun, placement, target, nullptr, 0, 1);
        CollapseCompacted(packedRun, target, [&](CollapseRun& run, int32_t faces, const std::vector<int32_t>&) {
            CollapseCheapestFirst(run, placement, faces, nullptr, 0, 1);
        });
        ASSERT_GT(wholeRun.collapseCount(), 0);
        EXPECT_EQ(packedRun.collapseCount(), wholeRun.collapseCount());
        EXPECT_EQ(packed.faceAlive, whole.faceAlive);
        EXPECT_EQ(packed.vertexAlive, whole.vertexAlive);
        EXPECT_EQ(packed.valence, whole.valence);
        for (int32_t f = 0; f < whole.faceCount(); ++f)
            if (whole.faceAlive[f]) {
                EXPECT_EQ(packed.corners[f], whole.corners[f]) << "face " << f;
                EXPECT_EQ(packed.neighbours[f], whole.neighbours[f]) << "face " << f;
            }
        for (int32_t v = 0; v < whole.vertexCount(); ++v) {
            if (whole.vertexAlive[v]) {
                EXPECT_EQ(packed.positions[v], whole.positions[v]) << "vertex " << v;
            }
            if (!recorded) {
                EXPECT_EQ(packedRun.MergedInto(v), wholeRun.MergedInto(v)) << "vertex " << v;
            }
        }
        if (!recorded) continue;
        const CollapseHistory wholeSplits = wholeRun.TakeHistory(), packedSplits = packedRun.TakeHistory();
        ASSERT_EQ(packedSplits.splitsOfGroup.size(), wholeSplits.splitsOfGroup.size());
        for (size_t g = 0; g < wholeSplits.splitsOfGroup.size(); ++g) {
            const auto& expected = wholeSplits.splitsOfGroup[g];
            const auto& found = packedSplits.splitsOfGroup[g];
            ASSERT_EQ(found.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(found[i].splitVertex, expected[i].splitVertex) << "split " << i;
                EXPECT_EQ(found[i].newVertex, expected[i].newVertex) << "split " << i;
                EXPECT_EQ(found[i].leftFace, expected[i].leftFace) << "split " << i;
                EXPECT_EQ(found[i].rightOuter[1], expected[i].rightOuter[1]) << "split " << i;
                EXPECT_EQ(found[i].priority, expected[i].priority) << "split " << i;
                EXPECT_TRUE(std::equal(found[i].movedFaces.begin(), found[i].movedFaces.end(),
                                       expected[i].movedFaces.begin(), expected[i].movedFaces.end()))
                    << "split " << i;
            }
        }
    }
}

} // namespace
} // namespace vistrel::testing
