/*
 * Links faces into per-vertex lists, counts those by walking them, and derives face normals from
 * corner positions.
 */
#include "scene/Mesh.h"

namespace vistrel {

void Vertex::PushFace(Face* face) {
    for (int k = 0; k < 3; ++k) {
        FaceNode& node = face->cornerNodes[k];
        // Pushing an already linked head node again would make its next point to itself.
        if (face->vertices[k] != this || node.linked()) continue;
        PushNode(node);
        return;
    }
}

int Vertex::FaceListLength() const {
    int length = 0;
    for (const FaceNode* node = faceList; node != nullptr; node = node->next) ++length;
    return length;
}

Vec3 FaceNormal(const Face& face) {
    const Vec3 a = face.vertices[0]->position;
    // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping two flips it.
    Vec3 normal = Cross(face.vertices[1]->position - a, face.vertices[2]->position - a);
    Normalize(normal);
    return normal;
}

} // namespace vistrel
