#include "authoring/ClusterPlan.h"

#include "authoring/GreedyCollapses.h"
#include "authoring/RegionalCollapses.h"

namespace vistrel {
namespace {

// The vertex present at the end of the trial that `v` was merged into; every vertex on
// the way learns it too, so each merge is followed once.
int32_t SurvivorOf(std::vector<int32_t>& survivor, const CollapseRun& trial, int32_t v) {
    int32_t root = v;
    while (survivor[root] < 0 && trial.MergedInto(root) >= 0) root = trial.MergedInto(root);
    if (survivor[root] >= 0) root = survivor[root];
    for (int32_t w = v; survivor[w] < 0; w = trial.MergedInto(w)) {
        survivor[w] = root;
        if (w == root) break;
    }
    return root;
}

// The regions of the trial (RegionalCollapses.h) stop at this many times the target's
// faces, and the trial over the whole mesh takes it from there. Measured on the bench's
// bumpy ball of 270,000 faces in 4 regions: stopped at the target itself the plan
// merges the vertices along the cuts into clusters that span the ball (17 times the
// error); from 3 times the target the base is 4 % farther from the input than planned
// without regions, from 8 times as close (within 1 %).
constexpr int32_t kRegionalTrialFactor = 8;

} // namespace

ClusterPlan PlanClusters(const CollapseRun& run, int32_t targetFaces, int regionCount, const ProgressCallback& progress,
                         double progressFrom, double progressTo) {
    const CollapseMesh& mesh = run.mesh();
    CollapseMesh copy = mesh;
    CollapseRun trial(copy, run);
    const double regional = progressFrom + 0.8 * (progressTo - progressFrom);
    CollapseInRegions(
        trial, regionCount, kRegionalTrialFactor * targetFaces,
        [](CollapseRun& region, int32_t regionTarget, const std::vector<int32_t>&) {
            CollapseCheapestFirst(region, Placement::QuadricMinimizer, regionTarget, nullptr, 0, 1);
        },
        progress, progressFrom, regional);
    // The rest of the trial runs on what is left of the mesh packed together.
    CollapseCompacted(trial, targetFaces, [&](CollapseRun& whole, int32_t target, const std::vector<int32_t>&) {
        CollapseCheapestFirst(whole, Placement::QuadricMinimizer, target, progress, regional, progressTo);
    });

    ClusterPlan plan;
    const int32_t vertexCount = mesh.vertexCount();
    std::vector<int32_t> survivor(static_cast<size_t>(vertexCount), -1);
    for (int32_t v = 0; v < vertexCount; ++v)
        if (mesh.vertexAlive[v] && survivor[v] < 0) SurvivorOf(survivor, trial, v);
    // Clusters are numbered in the order of their first vertices; the survivor's quadric
    // at the end of the trial is the sum over its cluster.
    std::vector<int32_t> numberOf(static_cast<size_t>(vertexCount), kNoCluster);
    plan.clusterOf.assign(static_cast<size_t>(vertexCount), kNoCluster);
    for (int32_t v = 0; v < vertexCount; ++v) {
        if (!mesh.vertexAlive[v]) continue;
        int32_t& number = numberOf[survivor[v]];
        if (number == kNoCluster) {
            number = static_cast<int32_t>(plan.quadricOf.size());
            plan.quadricOf.push_back(trial.quadric(survivor[v]));
        }
        plan.clusterOf[v] = number;
    }
    std::vector<double> leastError(plan.quadricOf.size(), -1.0);
    plan.targetOf.assign(plan.quadricOf.size(), Vec3{});
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int32_t cluster = plan.clusterOf[v];
        if (cluster == kNoCluster) continue;
        const double error = plan.quadricOf[cluster].Error(mesh.positions[v]);
        if (leastError[cluster] < 0 || error < leastError[cluster]) {
            leastError[cluster] = error;
            plan.targetOf[cluster] = mesh.positions[v];
        }
    }
    return plan;
}

} // namespace vistrel
