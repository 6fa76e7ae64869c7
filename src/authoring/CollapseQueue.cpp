// Edge-collapse simplification after Garland & Heckbert, "Surface Simplification Using
// Quadric Error Metrics" (SIGGRAPH 1997), producing the vertex splits of Hoppe,
// "Progressive Meshes" (SIGGRAPH 1996).
//
// Corners cut, on purpose:
// - The merged vertex always goes to the midpoint of the edge, never to the quadric's
//   optimum: the refinement's undo puts the split vertex at the midpoint, and a base
//   mesh that is exactly what the writer recreates needs the same placement. What the
//   optimum would give is used only to plan which vertices to merge (ClusterPlan.h).
// - Frozen vertices (boundaries, texture seams, non-manifold spots) never move, so no
//   boundary quadrics are needed; texture coordinates do not enter the cost.

#include "authoring/CollapseQueue.h"

#include "authoring/ClusterPlan.h"
#include "authoring/ClusterRealization.h"
#include "authoring/GreedyCollapses.h"

#include <algorithm>

namespace vistrel {
namespace {

// The first collapses, down to this many times the target's faces, are taken directly,
// cheapest first, and only the rest are planned: planning costs a trial run as long as
// the collapses it plans. Merged this early, vertices have moved by a fraction of an
// input edge. Measured on the bench's bumpy ball: from 75 times the target the base is
// as close to the input as when planned from the input; from 25 times its RMS error is
// about 10% larger.
constexpr double kPlannedFaceFactor = 75;

// Shares of the progress span, about as the time goes: the direct collapses, the trial
// run, the realization, the rest.
constexpr double kDirectShare = 0.15;
constexpr double kPlanShare = 0.5;
constexpr double kRealizeShare = 0.3;

} // namespace

CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 const ProgressCallback& progress, double progressFrom, double progressTo) {
    const double span = progressTo - progressFrom;
    const double direct = progressFrom + kDirectShare * span;
    const double planned = direct + kPlanShare * span;
    const double realized = planned + kRealizeShare * span;
    CollapseRun run(mesh, &faceMaterial);
    const double plannedFaces = std::min(static_cast<double>(mesh.aliveFaces), kPlannedFaceFactor * targetFaces);
    CollapseCheapestFirst(run, Placement::Midpoint, static_cast<int32_t>(plannedFaces), progress, progressFrom, direct);
    const ClusterPlan plan = PlanClusters(run, targetFaces, progress, direct, planned);
    RealizeClusters(run, plan, targetFaces, progress, planned, realized);
    CollapseCheapestFirst(run, Placement::Midpoint, targetFaces, progress, realized, progressTo);
    return run.TakeHistory();
}

} // namespace vistrel
