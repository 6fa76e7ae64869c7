#pragma once
// The simplification: edge collapses, each recorded as the vertex split that undoes it.

#include "authoring/CollapseMesh.h"
#include "authoring/CollapseRun.h"
#include "authoring/ProgressiveMeshBuilder.h"

#include <cstdint>
#include <vector>

namespace vistrel {

// Collapses edges of `mesh` until it has at most `targetFaces` faces or no legal
// collapse is left: the cheapest midpoint collapses down to 75 times the target, then
// the clusters a trial run plans from there (ClusterPlan.h), each worn down towards its
// target (ClusterRealization.h), then, for what that leaves, the cheapest midpoint
// collapses again. With `regionCount` > 1 each of the first three phases is run on that
// many regions of the mesh at once before it is finished on the whole
// (RegionalCollapses.h). Progress goes from `progressFrom` to `progressTo`.
// Cost: O(n log n) for n faces; no step does work proportional to the mesh.
CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 int regionCount, const ProgressCallback& progress, double progressFrom,
                                 double progressTo);

} // namespace vistrel
