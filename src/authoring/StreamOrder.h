#pragma once
// The order a group's vertex splits are streamed in. Taken in plain reverse collapse
// order, consecutive splits land anywhere on the mesh (the collapses went cheapest
// first), so applying each one reads faces and vertices at random across the whole
// mesh, and the stream waits on memory for most of its time. Two splits whose
// neighbourhoods are disjoint commute, though, so the chain is built in levels instead,
// after the batches of Pajarola and Rossignac's "Compressed Progressive Meshes" (1999):
// a level holds splits that commute with each other, levels go from the coarsest to the
// finest, and within a level the splits run in the memory order of their split
// vertices, so applying a level sweeps through the mesh's memory instead of jumping.
// The base mesh and the full mesh are exactly as in reverse collapse order; only the
// meshes in between differ: each level refines the whole surface a step, rather than
// one spot after the other.

#include "authoring/CollapseLegality.h"
#include "authoring/CollapseMesh.h"
#include "scene/SplitRecords.h"

#include <cstdint>
#include <vector>

namespace vistrel {

// Conflict depths of the collapses of a run, as they are made. A collapse's footprint is
// what its split reads or changes when applied: the faces around both of its vertices
// (the split vertex's fan before the split, the two new faces included) and the four
// vertices whose face lists it changes (split, new, left and right vertex). Its depth
// is one more than the deepest earlier collapse whose footprint shares a face or a
// vertex with it, so collapses of equal depth have disjoint footprints.
class CollapseDepths {
public:
    CollapseDepths(int32_t vertexCount, int32_t faceCount);

    // The depth of `candidate`, about to be collapsed on `mesh` (both vertices free).
    // O(valence).
    int32_t Record(const CollapseMesh& mesh, const CollapseCandidate& candidate);

private:
    std::vector<int32_t> faceDepth_;   // per face: the deepest collapse that touched it, 0 = none
    std::vector<int32_t> vertexDepth_; // per vertex: the same for its face list
    std::vector<int32_t> fan_;         // scratch: the footprint's faces
};

// The stream order of one group's splits, given in collapse order with their depths:
// the deepest collapses first (their splits apply first, on the base), each level in
// ascending split-vertex slot. Every pair of splits that do not commute keeps its
// reverse collapse order, so the chain applies from the base to the full mesh exactly
// as the plain reverse order would. Priorities are set per level to the highest
// priority of that level and the ones after it, so they stay positive and never
// increase along the chain. Returns positions into `splits`. O(n log n).
std::vector<int32_t> StreamOrder(std::vector<VertexSplit>& splits, const std::vector<int32_t>& depths);

} // namespace vistrel
