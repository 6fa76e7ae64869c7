#pragma once
// What a run of edge collapses carries besides the working mesh: each vertex's error
// quadric, a stamp per vertex that changes whenever the vertex moves (so stale queue
// entries can be told apart), and what the run leaves behind. A recorded run keeps the
// split record of every collapse; a trial run, made only to look at where it ends, keeps
// instead which vertex each removed vertex went into.

#include "authoring/CollapseLegality.h"
#include "authoring/CollapseMesh.h"
#include "authoring/Quadric.h"
#include "scene/SplitRecords.h"

#include <cstdint>
#include <vector>

namespace vistrel {

struct CollapseHistory {
    // Per group, the splits in the order their collapses were made; the chain applies
    // them in reverse. Each carries its priority: the running maximum of the collapse
    // costs of its group so far plus a small floor, so it is positive and never
    // increases along the chain.
    std::vector<std::vector<VertexSplit>> splitsOfGroup;
    int32_t collapseCount = 0;
};

class CollapseRun {
public:
    // A recorded run over `mesh` when `faceMaterial` (each face's material) is given, a
    // trial run when it is null. Quadrics start as the area-weighted planes of the
    // faces around each vertex. O(n).
    CollapseRun(CollapseMesh& mesh, const std::vector<uint16_t>* faceMaterial);
    // A run over `mesh`, a region or a packed copy of another run's mesh, that starts from the
    // given quadrics (per vertex of `mesh`) and, when recorded, from the given running
    // maxima of the collapse costs (per group), so its priorities follow on from the
    // other run's. See RegionalCollapses.h.
    CollapseRun(CollapseMesh& mesh, const std::vector<uint16_t>* faceMaterial, std::vector<LocalQuadric> quadrics,
                const std::vector<double>& runningMax);

    CollapseMesh& mesh() { return mesh_; }
    const CollapseMesh& mesh() const { return mesh_; }
    // The vertex's quadric, in absolute coordinates.
    Quadric quadric(int32_t v) const { return quadrics_[v].Absolute(mesh_.positions[v]); }
    // The vertex's quadric error where it stands.
    double OwnError(int32_t v) const { return quadrics_[v].c > 0 ? quadrics_[v].c : 0.0; }
    uint32_t stamp(int32_t v) const { return stamps_[v]; }
    bool Collapsible(int32_t v) const { return mesh_.vertexAlive[v] && !mesh_.vertexFrozen[v]; }

    // The quadric error of merging a and b at `merged`.
    double Cost(int32_t a, int32_t b, Vec3 merged) const {
        return quadrics_[a].Error(mesh_.positions[a], merged) + quadrics_[b].Error(mesh_.positions[b], merged);
    }

    // Carries out `candidate`, which CheckCollapse (or CheckCollapseTo, in a trial run)
    // has just accepted, at quadric cost `cost`: the kept vertex gathers the removed
    // one's quadric and both get new stamps. O(valence).
    void Collapse(const CollapseCandidate& candidate, double cost);

    int32_t collapseCount() const { return collapseCount_; }
    CollapseHistory TakeHistory() { return std::move(history_); }
    // Trial runs: the vertex `v` was merged into, or -1 while it is present.
    int32_t MergedInto(int32_t v) const { return mergedInto_[v]; }

private:
    friend class RegionMerge; // takes over what a run over a region did (RegionalCollapses.cpp)

    CollapseMesh& mesh_;
    const std::vector<uint16_t>* faceMaterial_;
    std::vector<LocalQuadric> quadrics_; // each about its vertex's position
    std::vector<uint32_t> stamps_;
    std::vector<double> runningMax_; // per group, recorded runs
    CollapseHistory history_;        // recorded runs
    std::vector<int32_t> mergedInto_; // trial runs
    std::vector<int32_t> movedScratch_;
    int32_t collapseCount_ = 0;
};

} // namespace vistrel
