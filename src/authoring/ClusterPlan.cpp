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
    // The trial runs on a packed copy: trial vertex i is the run's vertex vertexOf[i],
    // in the same order.
    const std::unique_ptr<PackedRun> packed = PackForTrial(run);
    CollapseRun& trial = *packed->run;
    const std::vector<int32_t>& vertexOf = packed->vertexOf;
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
    const int32_t trialCount = packed->mesh.vertexCount(); // every one present when the trial began
    std::vector<int32_t> survivor(static_cast<size_t>(trialCount), -1);
    for (int32_t i = 0; i < trialCount; ++i)
        if (survivor[i] < 0) SurvivorOf(survivor, trial, i);
    // Clusters are numbered in the order of their first vertices; the survivor's quadric
    // at the end of the trial is the sum over its cluster.
    std::vector<int32_t> numberOf(static_cast<size_t>(trialCount), kNoCluster);
    plan.clusterOf.assign(static_cast<size_t>(mesh.vertexCount()), kNoCluster);
    for (int32_t i = 0; i < trialCount; ++i) {
        int32_t& number = numberOf[survivor[i]];
        if (number == kNoCluster) {
            number = static_cast<int32_t>(plan.quadricOf.size());
            plan.quadricOf.push_back(trial.quadric(survivor[i]));
        }
        plan.clusterOf[vertexOf[i]] = number;
    }
    std::vector<double> leastError(plan.quadricOf.size(), -1.0);
    plan.targetOf.assign(plan.quadricOf.size(), Vec3{});
    for (const int32_t v : vertexOf) {
        const int32_t cluster = plan.clusterOf[v];
        const double error = plan.quadricOf[cluster].Error(mesh.positions[v]);
        if (leastError[cluster] < 0 || error < leastError[cluster]) {
            leastError[cluster] = error;
            plan.targetOf[cluster] = mesh.positions[v];
        }
    }
    return plan;
}

} // namespace vistrel
