#pragma once
// Which input vertices should end up as one base vertex, and where it should be.
//
// A collapse must put the merged vertex at the midpoint of the two it merges, so a base
// vertex lands at a weighted mean of the input vertices merged into it: inside their
// convex hull, below a convex surface and above a concave one. Chosen greedily, the
// midpoint collapses merge pairs of equal size first, and a base vertex ends near the
// centroid of its patch, far inside the curvature. The plan is therefore made by a trial
// run that may place merged vertices freely (at the quadric minimizer), which gives a
// better partition, and each part's base vertex is aimed at the input vertex of the part
// with the least quadric error against the whole part: a point on the surface.
// The trial ranks its collapses by the error they add (GreedyCollapses.h).

#include "authoring/CollapseRun.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "authoring/Quadric.h"

#include <cstdint>
#include <vector>

namespace vistrel {

inline constexpr int32_t kNoCluster = -1;

struct ClusterPlan {
    std::vector<int32_t> clusterOf; // per vertex: its cluster (0, 1, ...), kNoCluster once removed
    std::vector<Vec3> targetOf;     // per cluster: where its base vertex should be
    std::vector<Quadric> quadricOf; // per cluster: the planes of its faces, to judge where its base vertex lands
};

// Plans the clusters of coarsening the run's mesh, as it is now, to `targetFaces` faces,
// with the run's quadrics. The run is not changed. Frozen vertices are clusters of their
// own; vertices the run has removed belong to none. Progress goes from `progressFrom` to
// `progressTo`. O(n log n) time, O(n) memory (a copy of the mesh).
// With `regionCount` > 1 the trial runs on that many regions at once first
// (RegionalCollapses.h).
ClusterPlan PlanClusters(const CollapseRun& run, int32_t targetFaces, int regionCount, const ProgressCallback& progress,
                         double progressFrom, double progressTo);

} // namespace vistrel
