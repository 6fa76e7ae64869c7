#pragma once
// Carrying out a cluster plan with midpoint collapses, so that each cluster's base vertex
// lands near its target.
//
// The base vertex is the mean of its input vertices weighted by 2^-depth in the tree of
// merges, so it lands near the target when the vertices near the target are merged last
// and the far ones first. The realization takes the vertex farthest from its cluster's
// target first (or off the cluster's planes: see Remoteness) and merges it with the
// farthest of its neighbours in the same cluster: each cluster is worn down from its
// rim, and the vertices around the target, which settle where the base vertex lands,
// are merged at the end. The last few merges move the
// base vertex the most, so they are not left to that rule: with at most five vertices
// left, a cluster is finished in the order whose end has the least error against the
// cluster's planes (MergeOrderSearch.h). Measured on the bench's bumpy balls (170,000
// to 1,000,000 faces), that leaves the base meshes 2 to 4 % closer to the input.

#include "authoring/ClusterPlan.h"
#include "authoring/CollapseRun.h"
#include "authoring/ProgressiveMeshBuilder.h"

#include <cstdint>

namespace vistrel {

// Collapses edges within the clusters of `plan`, farthest from the target first (the last
// few of each cluster in the order found best), until the run's mesh has at most
// `targetFaces` faces or no legal one is left (a collapse the legality test refuses is
// tried again once its neighbourhood has changed; a few may stay undone). Each collapse is recorded at its quadric cost. Progress goes from
// `progressFrom` to `progressTo`. O(n log n).
void RealizeClusters(CollapseRun& run, const ClusterPlan& plan, int32_t targetFaces, const ProgressCallback& progress,
                     double progressFrom, double progressTo);

} // namespace vistrel
