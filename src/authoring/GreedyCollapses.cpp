// Edge-collapse simplification after Garland & Heckbert, "Surface Simplification Using
// Quadric Error Metrics" (SIGGRAPH 1997).
//
// Priorities are lazily invalidated: each vertex carries a stamp that changes when it
// moves, and a queue entry whose stamps are stale is dropped when it surfaces. An edge
// refused as illegal is only queued again when one of its ends moves, or in the next
// full pass, which runs when the queue empties short of the target.

#include "authoring/GreedyCollapses.h"

#include "authoring/FaceCountProgress.h"
#include "authoring/RadixQueue.h"

#include <algorithm>
#include <bit>

namespace vistrel {
namespace {

constexpr int kMaxPasses = 6; // full re-queues when the queue runs dry short of the target
constexpr size_t kMaxStaleShare = 1; // the heap may hold this many times 3 entries per present face

// A trial collapse is ranked by the merged vertex's error less this share of the errors
// the two vertices carry already. Ranked by the whole error, a vertex that has gathered
// many planes costs more to merge than a fresh one wherever it is, so the trial's
// clusters grow by age more than by the shape around them. Measured on bumpy balls of
// 170,000 to 1,000,000 faces (the bench's): with 0.8 the base meshes are 1 % closer to
// the input than with 0 (the whole error) on average, from 2.3 % closer to 0.4 % farther
// on single meshes, and closer on the coarser balls, where the error is largest; shares
// from 0.5 to 1 do about as well.
constexpr double kCarriedErrorShare = 0.8;

// 16 bytes, so the four children of a heap node share one or two cache lines: the queue
// holds millions of entries and sifting them is most of the run's time. The stamps keep
// their low 16 bits; were a vertex to move exactly 65536 times while an entry waits,
// the entry would pass for fresh, which costs only a collapse ordered by an old cost:
// the legality test is made on the mesh as it is.
struct QueuedEdge {
    float cost = 0;
    int32_t a = 0;
    int32_t b = 0;
    uint16_t stampA = 0;
    uint16_t stampB = 0;
};
static_assert(sizeof(QueuedEdge) == 16);

uint16_t Low16(uint32_t stamp) { return static_cast<uint16_t>(stamp & 0xffffu); }

// Costs are never negative, so their float bits order as unsigned integers.
struct CostKey {
    uint32_t operator()(const QueuedEdge& e) const { return std::bit_cast<uint32_t>(e.cost); }
};

class CheapestFirst {
public:
    CheapestFirst(CollapseRun& run, Placement placement) : run_(run), mesh_(run.mesh()), placement_(placement) {}

    void Run(int32_t targetFaces, const ProgressCallback& progress, double from, double to) {
        FaceCountProgress report(progress, from, to, mesh_.aliveFaces, targetFaces);
        for (int pass = 0; pass < kMaxPasses && mesh_.aliveFaces > targetFaces; ++pass) {
            QueueAllEdges();
            const int32_t before = run_.collapseCount();
            while (mesh_.aliveFaces > targetFaces && !queue_.empty()) {
                const QueuedEdge edge = queue_.pop();
                if (!Fresh(edge)) continue;
                if (queue_.size() > kMaxStaleShare * 3 * static_cast<size_t>(mesh_.aliveFaces)) DropStaleEntries();
                TryCollapse(edge);
                report.Update(mesh_.aliveFaces);
            }
            if (run_.collapseCount() == before) break; // a whole pass found nothing legal
        }
        report.Finish();
    }

private:
    Vec3 MergedAt(int32_t a, int32_t b) const {
        Vec3 merged = MergedPosition(mesh_.positions[a], mesh_.positions[b]);
        if (placement_ == Placement::QuadricMinimizer) (run_.quadric(a) + run_.quadric(b)).Minimizer(merged);
        return merged;
    }

    // Never negative, as the queue's key needs.
    double Rank(int32_t a, int32_t b) const {
        double cost = run_.Cost(a, b, MergedAt(a, b));
        if (placement_ == Placement::QuadricMinimizer) {
            const double carried = run_.OwnError(a) + run_.OwnError(b);
            cost -= kCarriedErrorShare * carried;
            if (!(cost > 0)) cost = 0;
        }
        return cost;
    }

    QueuedEdge Entry(int32_t a, int32_t b) const {
        return {static_cast<float>(Rank(a, b)), a, b, Low16(run_.stamp(a)), Low16(run_.stamp(b))};
    }

    // Every edge between two collapsible vertices, once (from its smaller end, or
    // from the only face when it has one).
    void QueueAllEdges() {
        std::vector<QueuedEdge> all;
        all.reserve(static_cast<size_t>(mesh_.aliveFaces) * 3 / 2 + 3);
        for (int32_t f = 0; f < mesh_.faceCount(); ++f) {
            if (!mesh_.faceAlive[f]) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = mesh_.corners[f][k], b = mesh_.corners[f][(k + 1) % 3];
                if (a > b && mesh_.neighbours[f][k] != kNoFace) continue;
                if (run_.Collapsible(a) && run_.Collapsible(b)) all.push_back(Entry(a, b));
            }
        }
        queue_.assign(all);
    }

    // Most entries go stale before they surface; past a few times the present edges
    // (3/2 per face) the heap is rebuilt without them, which keeps it shallow and warm.
    void DropStaleEntries() {
        queue_.RemoveIf([this](const QueuedEdge& e) { return !Fresh(e); });
    }

    bool Fresh(const QueuedEdge& e) const {
        return mesh_.vertexAlive[e.a] && mesh_.vertexAlive[e.b] && Low16(run_.stamp(e.a)) == e.stampA &&
               Low16(run_.stamp(e.b)) == e.stampB;
    }

    void TryCollapse(const QueuedEdge& edge) {
        // The legality test looks at both fans and is symmetric in the two ends but for
        // the count of faces the removed vertex hands over: keep the busier end.
        const bool keepA = mesh_.valence[edge.a] >= mesh_.valence[edge.b];
        const int32_t kept = keepA ? edge.a : edge.b, removed = keepA ? edge.b : edge.a;
        CollapseCandidate candidate;
        if (!CheckCollapseTo(mesh_, kept, removed, MergedAt(edge.a, edge.b), candidate, scratch_)) return;
        run_.Collapse(candidate, edge.cost);
        RingOf(mesh_, candidate.kept, ring_);
        for (const int32_t w : ring_)
            if (run_.Collapsible(w)) queue_.push(Entry(candidate.kept, w));
    }

    CollapseRun& run_;
    CollapseMesh& mesh_;
    const Placement placement_;
    RadixQueue<QueuedEdge, CostKey> queue_;
    std::vector<int32_t> ring_;
    LegalityScratch scratch_;
};

} // namespace

void CollapseCheapestFirst(CollapseRun& run, Placement placement, int32_t targetFaces,
                           const ProgressCallback& progress, double progressFrom, double progressTo) {
    CheapestFirst(run, placement).Run(targetFaces, progress, progressFrom, progressTo);
}

} // namespace vistrel
