#pragma once
// Which edge collapses the builder may take. A collapse must be the exact inverse of
// one vertex split as the refinement applies it, so besides keeping the surface sound
// it must be one the split record can express.

#include "authoring/CollapseMesh.h"

#include <cstdint>
#include <vector>

namespace vistrel {

// Everything about a legal collapse of `removed` into `kept`, in the terms of the split
// that undoes it: kept = the split vertex, removed = the new vertex. The left face runs
// kept -> removed -> leftVertex from corner leftCorner; the right face runs
// removed -> kept -> rightVertex from corner rightCorner. leftOuter 0 / 1 are the left
// face's neighbours across removed -> leftVertex and leftVertex -> kept; rightOuter 0 / 1
// the right face's across kept -> rightVertex and rightVertex -> removed.
struct CollapseCandidate {
    int32_t kept = 0;
    int32_t removed = 0;
    Vec3 merged;            // where the kept vertex goes: the midpoint (in a trial run, maybe elsewhere)
    int32_t leftFace = 0;
    int32_t rightFace = 0;
    int leftCorner = 0;
    int rightCorner = 0;
    int32_t leftVertex = 0;
    int32_t rightVertex = 0;
    int32_t leftOuter[2] = {};
    int32_t rightOuter[2] = {};
};

// Reusable buffers, so a check allocates nothing once they have grown.
struct LegalityScratch {
    std::vector<int32_t> keptRing;
    std::vector<int32_t> removedRing;
};

// The midpoint the two vertices merge at, computed exactly as the refinement's undo
// computes it ((s + t) / 2 in float), so the base mesh is what the writer recreates.
inline Vec3 MergedPosition(Vec3 kept, Vec3 removed) { return (kept + removed) / 2.0f; }

// True, with `candidate` filled, when collapsing the edge from `kept` to `removed` is
// legal: both present and free, joined by an edge with a face on each side, at most
// 32767 faces to move, the link condition (the only vertices joined to both are the two
// opposite corners), not the last collapse of a tetrahedron, and no face around either
// vertex turning by more than about 78 degrees or becoming degenerate when the kept
// vertex moves to the midpoint. Cost: O(valence^2) of the two vertices (small).
bool CheckCollapse(const CollapseMesh& mesh, int32_t kept, int32_t removed, CollapseCandidate& candidate,
                   LegalityScratch& scratch);

// The same test for a trial collapse that puts the merged vertex at `merged` instead
// (the planning run, which no split record undoes).
bool CheckCollapseTo(const CollapseMesh& mesh, int32_t kept, int32_t removed, Vec3 merged,
                     CollapseCandidate& candidate, LegalityScratch& scratch);

} // namespace vistrel
