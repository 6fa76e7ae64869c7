#pragma once
// A mesh as it comes from a file, its vertices and triangles put in Z-order
// (authoring/ZOrder.h). The builder walks a mesh by neighbourhoods; with neighbours in
// neighbouring memory it waits far less on memory than with the order some exporter
// happened to write, which for a shuffled million-face mesh nearly doubles its time.

#include "authoring/BaseFirstSlots.h"
#include "authoring/ImportedScene.h"

namespace vistrel {

// The same mesh with vertices sorted by position and triangles by centre, each along
// the Z-order curve of the positions' bounding box (ties keep the input order); `moved`
// gets where each input vertex and triangle went. The mesh must be clean (WeldMesh).
ImportedMesh SortedAlongZOrder(const ImportedMesh& mesh, SlotRenumbering& moved);

// The renumbering that does `first`, then `second`.
SlotRenumbering Composed(const SlotRenumbering& first, const SlotRenumbering& second);

} // namespace vistrel
