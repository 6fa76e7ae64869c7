#pragma once
// Edge collapses taken cheapest first by quadric error (Garland and Heckbert).

#include "authoring/CollapseRun.h"
#include "authoring/ProgressiveMeshBuilder.h"

#include <cstdint>

namespace vistrel {

// Where a collapse puts the merged vertex.
enum class Placement {
    Midpoint,         // halfway between the two, as the split that undoes it needs
    // The point of least quadric error (the midpoint where there is none): trial runs
    // only, ranked by the error a collapse adds rather than by the whole error of the
    // merged vertex (see kCarriedErrorShare).
    QuadricMinimizer,
};

// Collapses edges of the run's mesh, cheapest first, until it has at most `targetFaces`
// faces or no legal collapse is left. Progress goes from `progressFrom` to `progressTo`.
// Cost: O(n log n) for n faces; no step does work proportional to the mesh.
void CollapseCheapestFirst(CollapseRun& run, Placement placement, int32_t targetFaces,
                           const ProgressCallback& progress, double progressFrom, double progressTo);

} // namespace vistrel
