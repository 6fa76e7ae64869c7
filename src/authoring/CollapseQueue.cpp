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
#include "authoring/RegionalCollapses.h"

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
constexpr double kRegionalShare = 0.8;

// The regions of the realization (RegionalCollapses.h) stop at this many times the
// target's faces. Measured on the bench's bumpy ball of 270,000 faces in 4 regions: from
// 8 times the base is 3 % farther from the input than realized without regions, from 16
// times as close (within 1 %).
constexpr int32_t kRegionalRealizeFactor = 16;

// The realization of `plan` over one region: the region's vertices keep their clusters.
void RealizeInRegion(const ClusterPlan& plan, CollapseRun& region, int32_t targetFaces,
                     const std::vector<int32_t>& vertexOf, const ProgressCallback& progress = nullptr,
                     double progressFrom = 0, double progressTo = 1) {
    ClusterPlan local;
    local.clusterOf.resize(vertexOf.size());
    for (size_t i = 0; i < vertexOf.size(); ++i) local.clusterOf[i] = plan.clusterOf[vertexOf[i]];
    local.targetOf = plan.targetOf;
    local.quadricOf = plan.quadricOf;
    RealizeClusters(region, local, targetFaces, progress, progressFrom, progressTo);
}

} // namespace

CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 int regionCount, const ProgressCallback& progress, double progressFrom,
                                 double progressTo) {
    const double span = progressTo - progressFrom;
    const double direct = progressFrom + kDirectShare * span;
    const double planned = direct + kPlanShare * span;
    const double realized = planned + kRealizeShare * span;
    // Within each phase, the regions take about four fifths of the time.
    const auto regional = [](double from, double to) { return from + kRegionalShare * (to - from); };
    CollapseRun run(mesh, &faceMaterial);
    const int32_t plannedFaces =
        static_cast<int32_t>(std::min(static_cast<double>(mesh.aliveFaces), kPlannedFaceFactor * targetFaces));
    CollapseInRegions(
        run, regionCount, plannedFaces,
        [](CollapseRun& region, int32_t regionTarget, const std::vector<int32_t>&) {
            CollapseCheapestFirst(region, Placement::Midpoint, regionTarget, nullptr, 0, 1);
        },
        progress, progressFrom, regional(progressFrom, direct));
    CollapseCheapestFirst(run, Placement::Midpoint, plannedFaces, progress, regional(progressFrom, direct), direct);
    const ClusterPlan plan = PlanClusters(run, targetFaces, regionCount, progress, direct, planned);
    CollapseInRegions(
        run, regionCount, kRegionalRealizeFactor * targetFaces,
        [&plan](CollapseRun& region, int32_t regionTarget, const std::vector<int32_t>& vertexOf) {
            RealizeInRegion(plan, region, regionTarget, vertexOf);
        },
        progress, planned, regional(planned, realized));
    // By now a few faces in ten are left: the rest is realized on them packed together.
    CollapseCompacted(run, targetFaces, [&](CollapseRun& whole, int32_t target, const std::vector<int32_t>& vertexOf) {
        RealizeInRegion(plan, whole, target, vertexOf, progress, regional(planned, realized), realized);
    });
    CollapseCheapestFirst(run, Placement::Midpoint, targetFaces, progress, realized, progressTo);
    return run.TakeHistory();
}

} // namespace vistrel
