#include "authoring/ClusterRealization.h"

#include "authoring/FaceCountProgress.h"
#include "authoring/RadixQueue.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vistrel {
namespace {

constexpr int kMaxPasses = 4; // full re-queues of the vertices left when the queue runs dry

struct QueuedVertex {
    float distance2 = 0; // squared distance to its cluster's target
    int32_t vertex = 0;
    uint32_t stamp = 0;
};

// Farther first. A merged vertex is never farther from the target than the farther of
// the two it merges (the midpoint of two points in a ball stays in it), so the keys
// only rise, as the queue wants; distances are never negative, so their float bits
// order as unsigned integers.
struct FartherFirstKey {
    uint32_t operator()(const QueuedVertex& e) const { return UINT32_MAX - std::bit_cast<uint32_t>(e.distance2); }
};

class Realization {
public:
    Realization(CollapseRun& run, const ClusterPlan& plan) : run_(run), mesh_(run.mesh()), plan_(plan) {}

    void Run(int32_t targetFaces, const ProgressCallback& progress, double from, double to) {
        FaceCountProgress report(progress, from, to, mesh_.aliveFaces, targetFaces);
        for (int pass = 0; pass < kMaxPasses && mesh_.aliveFaces > targetFaces; ++pass) {
            QueueAllVertices();
            const int32_t before = run_.collapseCount();
            while (mesh_.aliveFaces > targetFaces && !queue_.empty()) {
                const QueuedVertex entry = queue_.pop();
                if (!mesh_.vertexAlive[entry.vertex] || run_.stamp(entry.vertex) != entry.stamp) continue;
                MergeWithFarthestNeighbour(entry.vertex);
                report.Update(mesh_.aliveFaces);
            }
            if (run_.collapseCount() == before) break;
        }
        report.Finish();
    }

private:
    double Distance2(int32_t v) const {
        const Vec3 d = mesh_.positions[v] - plan_.targetOf[plan_.clusterOf[v]];
        return double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    }

    void Queue(int32_t v) { queue_.push({static_cast<float>(Distance2(v)), v, run_.stamp(v)}); }

    void QueueAllVertices() {
        std::vector<QueuedVertex> all;
        for (int32_t v = 0; v < mesh_.vertexCount(); ++v)
            if (run_.Collapsible(v)) all.push_back({static_cast<float>(Distance2(v)), v, run_.stamp(v)});
        queue_.assign(all);
    }

    // Tries the neighbours of `v` in its cluster, farthest from the target first, and
    // takes the first legal collapse; the merged vertex goes back into the queue.
    void MergeWithFarthestNeighbour(int32_t v) {
        RingOf(mesh_, v, ring_);
        partners_.clear();
        for (const int32_t w : ring_)
            if (run_.Collapsible(w) && plan_.clusterOf[w] == plan_.clusterOf[v]) partners_.push_back({Distance2(w), w});
        std::sort(partners_.begin(), partners_.end(), [](const auto& x, const auto& y) {
            return x.first > y.first || (x.first == y.first && x.second < y.second);
        });
        for (const auto& [unused, w] : partners_) {
            // Keep the busier end: only the count of faces handed over differs between
            // the two directions.
            const bool keepV = mesh_.valence[v] >= mesh_.valence[w];
            CollapseCandidate candidate;
            if (!CheckCollapse(mesh_, keepV ? v : w, keepV ? w : v, candidate, scratch_)) continue;
            run_.Collapse(candidate, run_.Cost(v, w, candidate.merged));
            Queue(candidate.kept);
            return;
        }
    }

    CollapseRun& run_;
    CollapseMesh& mesh_;
    const ClusterPlan& plan_;
    RadixQueue<QueuedVertex, FartherFirstKey> queue_;
    std::vector<int32_t> ring_;
    std::vector<std::pair<double, int32_t>> partners_;
    LegalityScratch scratch_;
};

} // namespace

void RealizeClusters(CollapseRun& run, const ClusterPlan& plan, int32_t targetFaces, const ProgressCallback& progress,
                     double progressFrom, double progressTo) {
    Realization(run, plan).Run(targetFaces, progress, progressFrom, progressTo);
}

} // namespace vistrel
