#pragma once
// Carrying out one legal edge collapse on the working mesh, and the vertex-split record
// that undoes it exactly.

#include "authoring/CollapseLegality.h"
#include "scene/SplitRecords.h"

#include <vector>

namespace vistrel {

// Collapses `candidate` (as CheckCollapse accepted it, on the unchanged mesh): the kept
// vertex moves to the midpoint and takes the midpoint of the two texture coordinates,
// the removed vertex and the two faces of the edge vanish, each pair of outer faces
// becomes adjacent, and the faces around the removed vertex take the kept vertex in its
// corner. Returns the split that restores the mesh as it was: delta and deltaTexCoord
// are half the differences (removed - kept), the moved faces run around the removed
// vertex from leftOuter 0 to rightOuter 1, and the materials are those of the two faces.
// `faceMaterial` gives each face's material; `scratch` is reused between calls, so a
// collapse allocates nothing. O(valence).
VertexSplit CollapseEdge(CollapseMesh& mesh, const CollapseCandidate& candidate,
                         const std::vector<uint16_t>& faceMaterial, std::vector<int32_t>& scratch);

// The same collapse with no record made, for a trial run whose result is only looked
// at; `scratch` is reused between calls. O(valence).
void CollapseEdgeUnrecorded(CollapseMesh& mesh, const CollapseCandidate& candidate, std::vector<int32_t>& scratch);

} // namespace vistrel
