#pragma once
// A mesh as it comes from a file, its vertices and triangles put in Z-order
// (authoring/ZOrder.h). The builder walks a mesh by neighbourhoods, and waits far less on
// memory when neighbours lie in neighbouring memory: a million-face torus listed in
// random order took 1.6 to 1.7 times as long to build as the same torus in Z-order.

#include "authoring/BaseFirstSlots.h"
#include "authoring/ImportedScene.h"

namespace vistrel {

// The same mesh with vertices sorted by position and triangles by centre, each along
// the Z-order curve of the positions' bounding box (ties keep the input order); `moved`
// gets where each input vertex and triangle went. A mesh with a triangle naming a vertex
// it does not have, or texture coordinates for some vertices only, comes back as it is,
// for the builder to refuse.
ImportedMesh SortedAlongZOrder(const ImportedMesh& mesh, SlotRenumbering& moved);

// The renumbering that does `first`, then `second`.
SlotRenumbering Composed(const SlotRenumbering& first, const SlotRenumbering& second);

} // namespace vistrel
