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
// cheapest first: a base vertex is a mean in which each merge halves the weight of what
// came before, so where these early, short merges put their vertices hardly shows in
// the base, and planning them would double their cost.
constexpr double kPlannedFaceFactor = 75;

// Shares of the progress span: the direct collapses, the trial run, the realization,
// the rest.
constexpr double kDirectShare = 0.5;
constexpr double kPlanShare = 0.25;
constexpr double kRealizeShare = 0.2;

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
