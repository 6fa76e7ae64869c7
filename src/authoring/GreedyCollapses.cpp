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

#include "scene/UsableCpus.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <mutex>
#include <thread>

namespace vistrel {
namespace {

constexpr int kMaxPasses = 6; // full re-queues when the queue runs dry short of the target
constexpr size_t kMaxStaleShare = 1;
// From this many face slots, the edges of a full re-queue are ranked on up to this many
// threads; a region's run (RegionalCollapses.h) is smaller and already has a thread.
constexpr int32_t kParallelRankFaces = 200000;
constexpr unsigned kMaxRankThreads = 4; // the heap may hold this many times 3 entries per present face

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

    // The edges of faces [from, to) between two collapsible vertices, each once (from
    // its smaller end, or from the only face when it has one), in face order.
    void RankEdgesOf(int32_t from, int32_t to, std::vector<QueuedEdge>& edges) const {
        edges.reserve(static_cast<size_t>(to - from) * 3 / 2 + 3);
        for (int32_t f = from; f < to; ++f) {
            if (!mesh_.faceAlive[f]) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = mesh_.corners[f][k], b = mesh_.corners[f][(k + 1) % 3];
                if (a > b && mesh_.neighbours[f][k] != kNoFace) continue;
                if (run_.Collapsible(a) && run_.Collapsible(b)) edges.push_back(Entry(a, b));
            }
        }
    }

    // Every edge between two collapsible vertices, once. Ranking a million faces' edges
    // is most of the pass that finishes the regions' work, which then takes only a few
    // thousand collapses: the faces are ranked in parts on a few threads and queued
    // part after part, in the order one thread would have queued them.
    void QueueAllEdges() {
        const int32_t faces = mesh_.faceCount();
        const unsigned parts =
            faces < kParallelRankFaces ? 1 : std::min(ReadUsableCpus(), kMaxRankThreads);
        std::vector<std::vector<QueuedEdge>> edges(parts);
        const auto rank = [&](unsigned part) {
            const auto bound = [&](unsigned p) { return static_cast<int32_t>(int64_t{faces} * p / parts); };
            RankEdgesOf(bound(part), bound(part + 1), edges[part]);
        };
        std::exception_ptr failure; // out of memory on a helper
        std::mutex failing;
        std::vector<std::thread> helpers;
        for (unsigned part = 1; part < parts; ++part)
            helpers.emplace_back([&, part] {
                try {
                    rank(part);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(failing);
                    failure = std::current_exception();
                }
            });
        try {
            rank(0);
        } catch (...) {
            for (std::thread& helper : helpers) helper.join();
            throw;
        }
        for (std::thread& helper : helpers) helper.join();
        if (failure) std::rethrow_exception(failure);
        queue_.assign(edges);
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
