#pragma once
// Slot numbers for a converted mesh that put its base mesh first. A viewer that reads the
// base keeps every slot of the full mesh in memory ready for the splits to fill; with the
// base vertices and faces spread over all of them, reading the base touches every page
// of that memory before the first picture. Numbered first, the base sits in a few pages
// and the rest of the memory is touched as the splits arrive.

#include "scene/Mesh.h"

#include <cstdint>
#include <vector>

namespace vistrel {

// Where each slot went: newSlot[old slot].
struct SlotRenumbering {
    std::vector<int32_t> vertexSlot;
    std::vector<int32_t> faceSlot;
};

// Renumbers a full progressive mesh (every group's chain linked and applied, as
// BuildProgressiveMesh leaves it): the vertices and faces that no split creates take the
// lowest slots, then the ones splits create, each kind in its old slot order, then the
// empty slots. Records and group anchors follow; positions, normals, texture
// coordinates, corners, neighbours and the order of every face list stay as they were.
SlotRenumbering NumberBaseFirst(MeshObject& object);

// The same numbering for a full mesh of `vertexCount` vertices and `faceCount` faces, all
// present, whose splits (in the slots before renumbering) are `splitsOfGroup`.
SlotRenumbering BaseFirstOfFullMesh(size_t vertexCount, size_t faceCount,
                                    const std::vector<std::vector<VertexSplit>>& splitsOfGroup);

// A record's vertex and face slots moved as `to` says (a slot outside it stays).
void RenumberSplit(VertexSplit& record, const SlotRenumbering& to);
int32_t RenumberedSlot(const std::vector<int32_t>& newSlot, int32_t slot);

} // namespace vistrel
