#include "scene/Mesh.h"

namespace vistrel {

Vertex::~Vertex() {
    FaceNode* node = faceList;
    while (node != nullptr) {
        FaceNode* const next = node->next;
        delete node;
        node = next;
    }
}

void Vertex::PushFace(Face* face) { faceList = new FaceNode{face, faceList}; }

int Vertex::FaceListLength() const {
    int length = 0;
    for (const FaceNode* node = faceList; node != nullptr; node = node->next) ++length;
    return length;
}

int Face::CornerOf(const Vertex* vertex) const {
    for (int k = 0; k < 3; ++k)
        if (vertices[k] == vertex) return k;
    return -1;
}

int Face::NeighbourSlotOf(const Face* face) const {
    for (int k = 0; k < 3; ++k)
        if (neighbours[k] == face) return k;
    return -1;
}

Vertex* MeshObject::vertexAt(int64_t slot) const {
    if (slot < 0 || slot >= static_cast<int64_t>(vertices.size())) return nullptr;
    return vertices[static_cast<size_t>(slot)].get();
}

Face* MeshObject::faceAt(int64_t slot) const {
    if (slot < 0 || slot >= static_cast<int64_t>(faces.size())) return nullptr;
    return faces[static_cast<size_t>(slot)].get();
}

void ReleaseMesh(MeshObject& object) {
    // Vertices free their face-list nodes; split records are owned flat by each group.
    object.vertices.clear();
    object.vertices.shrink_to_fit();
    object.faces.clear();
    object.faces.shrink_to_fit();
    object.groups.clear();
    object.groups.shrink_to_fit();
}

Vec3 FaceNormal(const Face& face) {
    const Vec3 a = face.vertices[0]->position;
    Vec3 normal = Cross(face.vertices[1]->position - a, face.vertices[2]->position - a);
    Normalize(normal);
    return normal;
}

} // namespace vistrel
