#pragma once
// Cleaning an imported mesh into the form the progressive-mesh builder accepts:
// identical vertices merged, triangles that name a vertex twice dropped, vertices no
// triangle uses removed.

#include "authoring/ImportedScene.h"

#include <cstddef>

namespace vistrel {

struct WeldReport {
    size_t mergedVertices = 0;      // duplicates folded into an earlier vertex
    size_t droppedTriangles = 0;    // a corner repeated after welding, or an index out of range
    size_t removedUnusedVertices = 0;
};

// Merges vertices whose position, texture coordinate and normal (when the mesh has
// normals) are bit-for-bit equal (so the mesh is connected, and manifold where its
// geometry allows; a texture seam or a hard edge the normals declare stays two rows of
// vertices), drops triangles that name the same vertex twice or a vertex that
// does not exist, and renumbers the vertices that remain in order of first use by
// the triangles. Positive and negative zero count as equal. O(n) expected.
WeldReport WeldMesh(ImportedMesh& mesh);

} // namespace vistrel
