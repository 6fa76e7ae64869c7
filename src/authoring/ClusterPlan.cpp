#include "authoring/ClusterPlan.h"

#include "authoring/GreedyCollapses.h"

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

} // namespace

ClusterPlan PlanClusters(const CollapseRun& run, int32_t targetFaces, const ProgressCallback& progress,
                         double progressFrom, double progressTo) {
    const CollapseMesh& mesh = run.mesh();
    CollapseMesh copy = mesh;
    CollapseRun trial(copy, run);
    CollapseCheapestFirst(trial, Placement::QuadricMinimizer, targetFaces, progress, progressFrom, progressTo);

    ClusterPlan plan;
    const int32_t vertexCount = mesh.vertexCount();
    plan.clusterOf.assign(static_cast<size_t>(vertexCount), -1);
    for (int32_t v = 0; v < vertexCount; ++v)
        if (plan.clusterOf[v] < 0) SurvivorOf(plan.clusterOf, trial, v);
    // The survivor's quadric at the end of the trial is the sum over its cluster.
    std::vector<double> leastError(static_cast<size_t>(vertexCount), -1.0);
    plan.targetOf.assign(static_cast<size_t>(vertexCount), Vec3{});
    for (int32_t v = 0; v < vertexCount; ++v) {
        const int32_t cluster = plan.clusterOf[v];
        const double error = trial.quadric(cluster).Error(mesh.positions[v]);
        if (leastError[cluster] < 0 || error < leastError[cluster]) {
            leastError[cluster] = error;
            plan.targetOf[cluster] = mesh.positions[v];
        }
    }
    return plan;
}

} // namespace vistrel
