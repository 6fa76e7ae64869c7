// Edge-collapse simplification after Garland & Heckbert, "Surface Simplification Using
// Quadric Error Metrics" (SIGGRAPH 1997), producing the vertex splits of Hoppe,
// "Progressive Meshes" (SIGGRAPH 1996).
//
// Corners cut, on purpose:
// - The merged vertex always goes to the midpoint of the edge, never to the quadric's
//   optimum: the refinement's undo puts the split vertex at the midpoint, and a base
//   mesh that is exactly what the writer recreates needs the same placement.
// - Frozen vertices (boundaries, texture seams, non-manifold spots) never move, so no
//   boundary quadrics are needed; texture coordinates do not enter the cost.
// - Priorities are lazily invalidated: each vertex carries a stamp that changes when it
//   moves, and a queue entry whose stamps are stale is dropped when it surfaces. An
//   edge refused as illegal is only queued again when one of its ends moves, or in the
//   next full pass, which runs when the queue empties short of the target.

#include "authoring/CollapseQueue.h"

#include "authoring/CollapseLegality.h"
#include "authoring/CollapseStep.h"
#include "authoring/Quadric.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

constexpr double kPriorityFloor = 1e-30; // keeps the priority of a flat-region collapse above 0
constexpr int kMaxPasses = 6;            // full re-queues when the queue runs dry short of the target

struct QueuedEdge {
    double cost = 0;
    int32_t a = 0;
    int32_t b = 0;
    uint32_t stampA = 0;
    uint32_t stampB = 0;
    // std::push_heap builds a max-heap; the cheapest edge must surface first.
    bool operator<(const QueuedEdge& other) const { return cost > other.cost; }
};

class Simplifier {
public:
    Simplifier(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial)
        : mesh_(mesh), faceMaterial_(faceMaterial), quadrics_(static_cast<size_t>(mesh.vertexCount())),
          stamps_(static_cast<size_t>(mesh.vertexCount()), 0) {
        history_.splitsOfGroup.resize(static_cast<size_t>(mesh.groupCount));
        runningMax_.assign(static_cast<size_t>(mesh.groupCount), 0.0);
        AccumulateFaceQuadrics();
    }

    CollapseHistory Run(int32_t targetFaces, const ProgressCallback& progress, double from, double to) {
        const int32_t startFaces = mesh_.aliveFaces;
        const double span = std::max(1, startFaces - targetFaces);
        int32_t reportedAt = startFaces;
        const int32_t reportStep = std::max(2, static_cast<int32_t>(span / 200));
        for (int pass = 0; pass < kMaxPasses && mesh_.aliveFaces > targetFaces; ++pass) {
            QueueAllEdges();
            const int32_t before = history_.collapseCount;
            while (mesh_.aliveFaces > targetFaces && !queue_.empty()) {
                std::pop_heap(queue_.begin(), queue_.end());
                const QueuedEdge edge = queue_.back();
                queue_.pop_back();
                if (!Fresh(edge)) continue;
                TryCollapse(edge);
                if (progress && reportedAt - mesh_.aliveFaces >= reportStep) {
                    reportedAt = mesh_.aliveFaces;
                    progress(from + (to - from) * std::min(1.0, (startFaces - mesh_.aliveFaces) / span));
                }
            }
            if (history_.collapseCount == before) break; // a whole pass found nothing legal
        }
        if (progress) progress(to);
        return std::move(history_);
    }

private:
    void AccumulateFaceQuadrics() {
        for (int32_t f = 0; f < mesh_.faceCount(); ++f) {
            const auto& c = mesh_.corners[f];
            const Vec3 p0 = mesh_.positions[c[0]], p1 = mesh_.positions[c[1]], p2 = mesh_.positions[c[2]];
            const double ux = double(p1.x) - p0.x, uy = double(p1.y) - p0.y, uz = double(p1.z) - p0.z;
            const double vx = double(p2.x) - p0.x, vy = double(p2.y) - p0.y, vz = double(p2.z) - p0.z;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double twiceArea = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (twiceArea == 0) continue; // a degenerate face has no plane
            nx /= twiceArea;
            ny /= twiceArea;
            nz /= twiceArea;
            const double d = -(nx * p0.x + ny * p0.y + nz * p0.z);
            const Quadric q = Quadric::FromPlane(nx, ny, nz, d, 0.5 * twiceArea);
            for (const int32_t v : c) quadrics_[v] += q;
        }
    }

    bool Collapsible(int32_t v) const { return mesh_.vertexAlive[v] && !mesh_.vertexFrozen[v]; }

    void Queue(int32_t a, int32_t b) {
        const Vec3 midpoint = MergedPosition(mesh_.positions[a], mesh_.positions[b]);
        const double cost = (quadrics_[a] + quadrics_[b]).Error(midpoint);
        queue_.push_back({cost, a, b, stamps_[a], stamps_[b]});
        std::push_heap(queue_.begin(), queue_.end());
    }

    // Every edge between two collapsible vertices, once (from its smaller end, or
    // from the only face when it has one).
    void QueueAllEdges() {
        queue_.clear();
        for (int32_t f = 0; f < mesh_.faceCount(); ++f) {
            if (!mesh_.faceAlive[f]) continue;
            for (int k = 0; k < 3; ++k) {
                const int32_t a = mesh_.corners[f][k], b = mesh_.corners[f][(k + 1) % 3];
                if (a > b && mesh_.neighbours[f][k] != kNoFace) continue;
                if (Collapsible(a) && Collapsible(b)) Queue(a, b);
            }
        }
    }

    bool Fresh(const QueuedEdge& e) const {
        return mesh_.vertexAlive[e.a] && mesh_.vertexAlive[e.b] && stamps_[e.a] == e.stampA &&
               stamps_[e.b] == e.stampB;
    }

    void TryCollapse(const QueuedEdge& edge) {
        CollapseCandidate candidate;
        if (!CheckCollapse(mesh_, edge.a, edge.b, candidate, scratch_) &&
            !CheckCollapse(mesh_, edge.b, edge.a, candidate, scratch_))
            return;
        const uint16_t group = mesh_.faceGroup[candidate.leftFace];
        VertexSplit split = CollapseEdge(mesh_, candidate, faceMaterial_);
        double& runningMax = runningMax_[group];
        runningMax = std::max(runningMax, edge.cost);
        split.priority = static_cast<float>(runningMax + kPriorityFloor);
        if (!(split.priority > 0.0f)) split.priority = 1e-30f; // a cost too small for a float
        history_.splitsOfGroup[group].push_back(std::move(split));
        history_.collapseCount += 1;

        quadrics_[candidate.kept] += quadrics_[candidate.removed];
        stamps_[candidate.kept] += 1;
        stamps_[candidate.removed] += 1;
        RingOf(mesh_, candidate.kept, ring_);
        for (const int32_t w : ring_)
            if (Collapsible(w)) Queue(candidate.kept, w);
    }

    CollapseMesh& mesh_;
    const std::vector<uint16_t>& faceMaterial_;
    std::vector<Quadric> quadrics_;
    std::vector<uint32_t> stamps_;
    std::vector<double> runningMax_;
    std::vector<QueuedEdge> queue_;
    std::vector<int32_t> ring_;
    LegalityScratch scratch_;
    CollapseHistory history_;
};

} // namespace

CollapseHistory CollapseToTarget(CollapseMesh& mesh, const std::vector<uint16_t>& faceMaterial, int32_t targetFaces,
                                 const ProgressCallback& progress, double progressFrom, double progressTo) {
    Simplifier simplifier(mesh, faceMaterial);
    return simplifier.Run(targetFaces, progress, progressFrom, progressTo);
}

} // namespace vistrel
