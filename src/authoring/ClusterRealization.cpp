#include "authoring/ClusterRealization.h"

#include "authoring/FaceCountProgress.h"
#include "authoring/MergeOrderSearch.h"
#include "authoring/RadixQueue.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vistrel {
namespace {

constexpr int kMaxPasses = 4; // full re-queues of the vertices left when the queue runs dry

struct QueuedVertex {
    float remoteness = 0; // see Remoteness
    int32_t vertex = 0;
    uint32_t stamp = 0;
};

// More remote first. Remoteness is a convex function of the position, so a merged vertex
// is never more remote than the more remote of the two it merges (at their midpoint), and
// the keys only rise, as the queue wants; it is never negative, so its float bits order
// as unsigned integers.
struct MoreRemoteFirstKey {
    uint32_t operator()(const QueuedVertex& e) const { return UINT32_MAX - std::bit_cast<uint32_t>(e.remoteness); }
};

class Realization {
public:
    Realization(CollapseRun& run, const ClusterPlan& plan) : run_(run), mesh_(run.mesh()), plan_(plan) {}

    void Run(int32_t targetFaces, const ProgressCallback& progress, double from, double to) {
        CountClusterSizes();
        FaceCountProgress report(progress, from, to, mesh_.aliveFaces, targetFaces);
        for (int pass = 0; pass < kMaxPasses && mesh_.aliveFaces > targetFaces; ++pass) {
            QueueAllVertices();
            const int32_t before = run_.collapseCount();
            while (mesh_.aliveFaces > targetFaces && !queue_.empty()) {
                const QueuedVertex entry = queue_.pop();
                if (!mesh_.vertexAlive[entry.vertex] || run_.stamp(entry.vertex) != entry.stamp) continue;
                if (sizeOf_[plan_.clusterOf[entry.vertex]] <= kMaxSearchedVertices)
                    FinishCluster(entry.vertex, targetFaces);
                else
                    MergeWithMostRemoteNeighbour(entry.vertex);
                report.Update(mesh_.aliveFaces);
            }
            if (run_.collapseCount() == before) break;
        }
        report.Finish();
    }

private:
    void CountClusterSizes() {
        sizeOf_.assign(plan_.targetOf.size(), 0);
        for (int32_t v = 0; v < mesh_.vertexCount(); ++v)
            if (run_.Collapsible(v)) sizeOf_[plan_.clusterOf[v]] += 1;
    }

    void Collapse(const CollapseCandidate& candidate, int32_t a, int32_t b) {
        run_.Collapse(candidate, run_.Cost(a, b, candidate.merged));
        sizeOf_[plan_.clusterOf[candidate.kept]] -= 1;
    }

    // How far `v` is from where its cluster's base vertex should be: the squared distance
    // to the target plus the mean squared distance to the cluster's planes. The second
    // term wears off first the vertices that lie off the surface the cluster stands for
    // (merged ones that have sunk below it), so the ones merged last, which weigh most
    // in the base vertex, are near the target and on that surface. Measured on the
    // bench's bumpy balls: 0.5 to 1 % closer to the input than the distance alone.
    double Remoteness(int32_t v) const {
        const int32_t cluster = plan_.clusterOf[v];
        const Vec3 d = mesh_.positions[v] - plan_.targetOf[cluster];
        const Quadric& planes = plan_.quadricOf[cluster];
        const double planeWeight = planes.xx + planes.yy + planes.zz; // the summed weights of the unit-normal planes
        const double offPlanes2 = planeWeight > 0 ? planes.Error(mesh_.positions[v]) / planeWeight : 0.0;
        return double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z + offPlanes2;
    }

    void Queue(int32_t v) { queue_.push({static_cast<float>(Remoteness(v)), v, run_.stamp(v)}); }

    void QueueAllVertices() {
        std::vector<QueuedVertex> all;
        all.reserve(static_cast<size_t>(mesh_.aliveVertices));
        for (int32_t v = 0; v < mesh_.vertexCount(); ++v)
            if (run_.Collapsible(v)) all.push_back({static_cast<float>(Remoteness(v)), v, run_.stamp(v)});
        queue_.assign(all);
    }

    // Tries the neighbours of `v` in its cluster, most remote first, and takes the first
    // legal collapse; the merged vertex goes back into the queue.
    void MergeWithMostRemoteNeighbour(int32_t v) {
        RingOf(mesh_, v, ring_);
        partners_.clear();
        for (const int32_t w : ring_)
            if (run_.Collapsible(w) && plan_.clusterOf[w] == plan_.clusterOf[v]) partners_.push_back({Remoteness(w), w});
        std::sort(partners_.begin(), partners_.end(), [](const auto& x, const auto& y) {
            return x.first > y.first || (x.first == y.first && x.second < y.second);
        });
        for (const auto& [unused, w] : partners_) {
            // Keep the busier end: only the count of faces handed over differs between
            // the two directions.
            const bool keepV = mesh_.valence[v] >= mesh_.valence[w];
            CollapseCandidate candidate;
            if (!CheckCollapse(mesh_, keepV ? v : w, keepV ? w : v, candidate, scratch_)) continue;
            Collapse(candidate, v, w);
            Queue(candidate.kept);
            return;
        }
    }

    // The present vertices of v's cluster, found through the edges inside it, at most
    // kMaxSearchedVertices of them (false when there are more).
    bool GatherCluster(int32_t v) {
        const int32_t cluster = plan_.clusterOf[v];
        members_.assign(1, v);
        vertices_.assign(1, ClusterVertex{mesh_.positions[v]});
        for (size_t head = 0; head < members_.size(); ++head) {
            RingOf(mesh_, members_[head], ring_);
            for (const int32_t w : ring_) {
                if (!run_.Collapsible(w) || plan_.clusterOf[w] != cluster) continue;
                const size_t k = std::find(members_.begin(), members_.end(), w) - members_.begin();
                if (k == members_.size()) {
                    if (k == kMaxSearchedVertices) return false;
                    members_.push_back(w);
                    vertices_.push_back(ClusterVertex{mesh_.positions[w]});
                }
                vertices_[head].adjacent |= 1u << k;
                vertices_[k].adjacent |= 1u << head;
            }
        }
        return true;
    }

    // The last merges of v's cluster, in the order that leaves its base vertex with the
    // least error against the cluster's planes (MergeOrderSearch.h); each step takes the
    // best first merge that is legal now. A cluster no legal merge is left for waits for
    // the next pass.
    void FinishCluster(int32_t v, int32_t targetFaces) {
        const Quadric& planes = plan_.quadricOf[plan_.clusterOf[v]];
        while (mesh_.aliveFaces > targetFaces) {
            if (!GatherCluster(v)) {
                MergeWithMostRemoteNeighbour(v);
                return;
            }
            if (members_.size() < 2) return;
            RankFirstMerges(vertices_, planes, ranked_);
            const auto legal = std::find_if(ranked_.begin(), ranked_.end(), [&](const FirstMerge& merge) {
                const int32_t a = members_[merge.first], b = members_[merge.second];
                const bool keepA = mesh_.valence[a] >= mesh_.valence[b];
                return CheckCollapse(mesh_, keepA ? a : b, keepA ? b : a, candidate_, scratch_);
            });
            if (legal == ranked_.end()) return;
            Collapse(candidate_, members_[legal->first], members_[legal->second]);
            v = candidate_.kept;
        }
    }

    CollapseRun& run_;
    CollapseMesh& mesh_;
    const ClusterPlan& plan_;
    RadixQueue<QueuedVertex, MoreRemoteFirstKey> queue_;
    std::vector<int32_t> ring_;
    std::vector<std::pair<double, int32_t>> partners_;
    LegalityScratch scratch_;
    std::vector<int32_t> sizeOf_; // per cluster: its present vertices
    std::vector<int32_t> members_;
    std::vector<ClusterVertex> vertices_;
    std::vector<FirstMerge> ranked_;
    CollapseCandidate candidate_;
};

} // namespace

void RealizeClusters(CollapseRun& run, const ClusterPlan& plan, int32_t targetFaces, const ProgressCallback& progress,
                     double progressFrom, double progressTo) {
    Realization(run, plan).Run(targetFaces, progress, progressFrom, progressTo);
}

} // namespace vistrel
