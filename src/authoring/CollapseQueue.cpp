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

namespace vistrel {
namespace {

// Shares of the progress span: the trial run, the realization, the rest.
constexpr double kPlanShare = 0.5;
constexpr double kRealizeShare = 0.45;

} // namespace

CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 const ProgressCallback& progress, double progressFrom, double progressTo) {
    const double span = progressTo - progressFrom;
    const double planned = progressFrom + kPlanShare * span;
    const double realized = planned + kRealizeShare * span;
    const ClusterPlan plan = PlanClusters(mesh, targetFaces, progress, progressFrom, planned);
    CollapseRun run(mesh, &faceMaterial);
    RealizeClusters(run, plan, targetFaces, progress, planned, realized);
    CollapseCheapestFirst(run, Placement::Midpoint, targetFaces, progress, realized, progressTo);
    return run.TakeHistory();
}

} // namespace vistrel
