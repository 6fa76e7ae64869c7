// Collapsing regions of a mesh on several threads: what a region's run does comes back
// into the whole run, and a region that fails fails the whole call on the caller's thread.

#include "ProceduralMeshes.h"
#include "authoring/CollapseMesh.h"
#include "authoring/CollapseRun.h"
#include "authoring/GreedyCollapses.h"
#include "authoring/RegionalCollapses.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vistrel::testing
