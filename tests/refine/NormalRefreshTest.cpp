// The deferred normal refresh of a mesh large enough that its passes are split between
// threads.

#include "refine/NormalRefresh.h"
#include "refine/RefreshThreads.h"
#include "refine/internal/WorkerPool.h"
#include "support/SplitFixture.h"

#include "RefineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vistrel::testing {
namespace {

// A wavy open grid of n x n quads, two faces each: 2n^2 faces, (n+1)^2 vertices.
FixtureMesh WavyGrid(int n) {
    FixtureMesh grid;
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid.vertices.push_back(FixtureVertex{{float(i), float(j), std::sin(0.3f * float(i)) * std::cos(0.2f * float(j))}});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            grid.faces.push_back(FixtureFace{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            grid.faces.push_back(FixtureFace{{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    FixtureGroup group;
    group.faceCount = grid.activeFaces();
    group.vertexCount = grid.activeVertices();
    grid.groups.push_back(group);
    return grid;
}

// Moving a third of a large grid's vertices and refreshing the marks leaves every normal
// bit for bit as refreshing around each moved vertex at once does, while the passes over
// the faces and the vertices run on several threads: those of the process's pool, which
// the split receiver shares, and no others.
TEST(ParallelNormalRefresh, GivesWhatRefreshingAroundEachMovedVertexGives) {
    const FixtureMesh grid = WavyGrid(300); // 180,000 faces, 90,601 vertices: several slices each
    const std::unique_ptr<MeshObject> deferred = BuildMeshObject(grid);
    const std::unique_ptr<MeshObject> eager = BuildMeshObject(grid);
    std::vector<int32_t> moved;
    for (int32_t slot = 0; slot < static_cast<int32_t>(grid.vertices.size()); slot += 3) moved.push_back(slot);
    for (MeshObject* object : {deferred.get(), eager.get()})
        for (const int32_t slot : moved) object->vertexAt(slot)->position.z += 0.25f;

    for (const int32_t slot : moved) MarkNormalsStale(*deferred, *deferred->vertexAt(slot));
    ASSERT_TRUE(deferred->manyNormalsStale) << "a third of the vertices takes the pass over every face";
    const size_t threadsBefore = ProcessThreads(), helpersBefore = WorkerPool::Shared().helpersStarted();
    SetRefreshThreads(4);
    RefreshStaleNormals(*deferred);
    SetRefreshThreads(0);
    EXPECT_GE(WorkerPool::Shared().helpersStarted(), 3u);
    EXPECT_LE(ProcessThreads() - threadsBefore, WorkerPool::Shared().helpersStarted() - helpersBefore + kSanitizerThreads);
    for (const int32_t slot : moved) RefreshNormalsAround(*eager, slot);

    EXPECT_FALSE(deferred->manyNormalsStale);
    for (size_t slot = 0; slot < deferred->faces.size(); ++slot)
        ASSERT_EQ(deferred->faces[slot]->normal, eager->faces[slot]->normal) << "face " << slot;
    for (size_t slot = 0; slot < deferred->vertices.size(); ++slot) {
        ASSERT_EQ(deferred->vertices[slot]->normal, eager->vertices[slot]->normal) << "vertex " << slot;
        ASSERT_EQ(deferred->vertices.mark(slot).normalMarks, 0) << "vertex " << slot << " kept a mark";
    }
}

} // namespace
} // namespace vistrel::testing
