// The face and vertex bookkeeping that apply and undo share. Each step tolerates empty
// slots and missing list nodes (it then does less), so it never follows a null pointer.

#include "refine/Refinement.h"

namespace vistrel {
namespace {

// Unlinks and frees the first node of the vertex's face list that refers to `face`.
void UnlinkFirstNode(Vertex& vertex, const Face* face) {
    FaceNode** link = &vertex.faceList;
    while (*link != nullptr && (*link)->face != face) link = &(*link)->next;
    if (*link == nullptr) return;
    FaceNode* const node = *link;
    *link = node->next;
    delete node;
}

// The average of the stored normals of the faces in the vertex's list, not normalised.
void AverageStoredNormals(Vertex& vertex) {
    Vec3 sum;
    int count = 0;
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next) {
        sum += node->face->normal;
        ++count;
    }
    vertex.normal = count > 0 ? sum / static_cast<float>(count) : Vec3{};
}

} // namespace

// Frees the face in `faceSlot` and the first node naming it in each corner's face list.
// The caller has already detached it from its neighbours. Empty slot: nothing happens.
void RemoveFace(MeshObject& object, int32_t faceSlot) {
    Face* const face = object.faceAt(faceSlot);
    if (face == nullptr) return;
    for (Vertex* corner : face->vertices)
        if (corner != nullptr) UnlinkFirstNode(*corner, face);
    object.faces[static_cast<size_t>(faceSlot)].reset();
}

// Hands every face of `removedSlot` over to `keptSlot` (the corner that was the removed
// vertex becomes the kept one), appends the removed vertex's list at the tail of the
// kept vertex's list without copying nodes, and frees the removed vertex. Same slot, or
// either slot empty: nothing happens. Cost: O(length of both lists).
void MergeVertex(MeshObject& object, int32_t keptSlot, int32_t removedSlot) {
    if (keptSlot == removedSlot) return;
    Vertex* const kept = object.vertexAt(keptSlot);
    Vertex* const removed = object.vertexAt(removedSlot);
    if (kept == nullptr || removed == nullptr) return;

    for (const FaceNode* node = removed->faceList; node != nullptr; node = node->next) {
        const int corner = node->face->CornerOf(removed);
        if (corner >= 0) node->face->vertices[corner] = kept;
    }
    FaceNode** tail = &kept->faceList;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = removed->faceList;
    removed->faceList = nullptr; // the nodes now belong to the kept vertex
    object.vertices[static_cast<size_t>(removedSlot)].reset();
}

// Recomputes the unit normal of every face around the vertex, sets the vertex normal
// to their average and then each other corner's normal to the average of its faces'
// stored normals. The averages are deliberately not normalised again. Empty slot:
// nothing happens. Cost: O(sum of the valences of the vertex's neighbours).
void RefreshNormalsAround(MeshObject& object, int32_t vertexSlot) {
    Vertex* const vertex = object.vertexAt(vertexSlot);
    if (vertex == nullptr) return;

    Vec3 sum;
    int count = 0;
    for (const FaceNode* node = vertex->faceList; node != nullptr; node = node->next) {
        node->face->normal = FaceNormal(*node->face);
        sum += node->face->normal;
        ++count;
    }
    vertex->normal = count > 0 ? sum / static_cast<float>(count) : Vec3{};

    for (const FaceNode* node = vertex->faceList; node != nullptr; node = node->next)
        for (Vertex* corner : node->face->vertices)
            if (corner != vertex && corner != nullptr) AverageStoredNormals(*corner);
}

} // namespace vistrel
