#include "viewer/WireframeEdges.h"

#include "scene/Mesh.h"
#include "viewer/SampleCoverage.h"
#include "viewer/VertexBatches.h"

#include <cstdint>

namespace vistrel {

// An edge between two drawn faces belongs to the one in the lower slot; an edge with
// no drawn face across it belongs to the face beside it. Where a file's adjacency is
// one-sided (a face names a neighbour that does not name it back, as at an edge that
// more than two faces share), the face draws the edge itself rather than lose it.
void DrawWireframeEdges(const MeshObject& object, bool culling, bool everyFaceOutlined) {
    const SampleCoverage kept(object, culling, SampleCoverage::Test::Culling);
    VertexBatches batches(object, GL_LINES, 2, {});
    for (const Face* face : object.faces.presentElements()) {
        if (!kept.MayDraw(static_cast<size_t>(face->index))) continue;
        for (int corner = 0; corner < 3; ++corner) {
            const Face* across = face->neighbours[corner];
            if (!everyFaceOutlined && across != nullptr && across->index < face->index &&
                kept.MayDraw(static_cast<size_t>(across->index)) && across->NeighbourSlotOf(face) >= 0)
                continue;
            const uint32_t slots[2] = {static_cast<uint32_t>(face->vertices[corner]->index),
                                       static_cast<uint32_t>(face->vertices[NextCorner(corner)]->index)};
            if (kept.LineOutsideView(slots[0], slots[1])) continue; // GL clips it all away
            batches.Add(slots);
        }
    }
}

} // namespace vistrel
