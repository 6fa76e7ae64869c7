#include "viewer/WireframeEdges.h"

#include "scene/Mesh.h"
#include "viewer/RecycledVector.h"
#include "viewer/VertexBatches.h"

#include <cstdint>
#include <vector>

namespace vistrel {

namespace {

// Whether the face's corners run counter-clockwise seen from the eye: the front faces
// GL keeps when it culls back faces. Computed from the positions, not the stored
// normal, which may lag behind a split until the normals are refreshed.
bool FacesEye(const Face& face, const Vec3& eye) {
    const Vec3& a = face.vertices[0]->position;
    const Vec3 ab = face.vertices[1]->position - a;
    const Vec3 ac = face.vertices[2]->position - a;
    return Dot(Cross(ab, ac), eye - a) > 0.0f;
}

// One byte a face slot: 1 for a present face that is drawn.
void MarkDrawnFaces(const MeshObject& object, const Vec3& eye, bool culling, std::vector<uint8_t>& drawn) {
    drawn.assign(object.faces.size(), 0);
    for (const Face* face : object.faces.presentElements())
        drawn[static_cast<size_t>(face->index)] = !culling || FacesEye(*face, eye) ? 1 : 0;
}

} // namespace

// An edge between two drawn faces belongs to the one in the lower slot; an edge with
// no drawn face across it belongs to the face beside it.
void DrawWireframeEdges(const MeshObject& object, const Vec3& eye, bool culling) {
    RecycledVector<uint8_t, struct DrawnFacesTag> drawnFaces;
    MarkDrawnFaces(object, eye, culling, *drawnFaces);
    const std::vector<uint8_t>& drawn = *drawnFaces;
    VertexBatches batches(object, GL_LINES, 2, {});
    for (const Face* face : object.faces.presentElements()) {
        if (drawn[static_cast<size_t>(face->index)] == 0) continue;
        for (int corner = 0; corner < 3; ++corner) {
            const Face* across = face->neighbours[corner];
            if (across != nullptr && across->index < face->index && drawn[static_cast<size_t>(across->index)] != 0)
                continue;
            const uint32_t slots[2] = {static_cast<uint32_t>(face->vertices[corner]->index),
                                       static_cast<uint32_t>(face->vertices[NextCorner(corner)]->index)};
            batches.Add(slots);
        }
    }
}

} // namespace vistrel
