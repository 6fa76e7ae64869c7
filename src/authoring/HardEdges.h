#pragma once
// Hard edges kept hard. The viewer gives a vertex the average normal of the faces that
// use it, so a cube whose corners are shared by three perpendicular faces renders as a
// blob. Where faces meet at a crease, each side needs its own copy of the vertex, as on
// either side of a texture seam.

#include "authoring/ImportedScene.h"

#include <cstddef>

namespace vistrel {

// The crease angle used when neither the source's normals nor the user say otherwise.
inline constexpr float kDefaultCreaseDegrees = 40.0f;

// Splits every vertex of a welded mesh where the faces around it meet at a crease: the
// faces using a vertex fall into groups, two faces that share an edge at the vertex
// joining one group when their normals differ by at most `creaseDegrees` (a face of no
// area joins any group); the first group keeps the vertex, each other group gets a copy
// (same position and texture coordinate). A smooth surface stays connected however much
// it curves in all; 180 degrees splits nothing. O(n log n). Returns the vertices added.
size_t SplitHardEdges(ImportedMesh& mesh, float creaseDegrees);

} // namespace vistrel
