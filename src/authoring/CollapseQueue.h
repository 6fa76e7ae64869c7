#pragma once
// The simplification loop: edge collapses taken cheapest first by quadric error, each
// recorded as the vertex split that undoes it.

#include "authoring/CollapseMesh.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "scene/SplitRecords.h"

#include <cstdint>
#include <vector>

namespace vistrel {

struct CollapseHistory {
    // Per group, the splits in the order their collapses were made; the chain applies
    // them in reverse. Each carries its priority: the running maximum of the collapse
    // costs of its group so far plus a small floor, so it is positive and never
    // increases along the chain.
    std::vector<std::vector<VertexSplit>> splitsOfGroup;
    int32_t collapseCount = 0;
};

// Collapses edges of `mesh` until it has at most `targetFaces` faces or no legal
// collapse is left. Progress goes from `progressFrom` to `progressTo`.
// Cost: O(n log n) for n faces; no step does work proportional to the mesh.
CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 const ProgressCallback& progress, double progressFrom, double progressTo);

} // namespace vistrel
