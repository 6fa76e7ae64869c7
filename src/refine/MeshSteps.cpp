// The face and vertex bookkeeping that apply and undo share. Each step tolerates empty
// slots and missing list nodes (it then does less), so it never follows a null pointer.

#include "refine/Refinement.h"


namespace vistrel {
namespace {

// Unlinks the first node of the vertex's face list that refers to `face`.
void UnlinkFirstNode(Vertex& vertex, const Face* face) {
    FaceNode** link = &vertex.faceList;
    while (*link != nullptr && (*link)->face != face) link = &(*link)->next;
    if (*link == nullptr) return;
    FaceNode* const node = *link;
    *link = node->next;
    node->face = nullptr; // free for the next list the face joins
    node->next = nullptr;
}

} // namespace

// Frees the face in `faceSlot` after unlinking the first node naming it from each corner's face list.
// The caller has already detached it from its neighbours. Empty slot: nothing happens.
void RemoveFace(MeshObject& object, int32_t faceSlot) {
    Face* const face = object.faceAt(faceSlot);
    if (face == nullptr) return;
    for (Vertex* corner : face->vertices)
        if (corner != nullptr) UnlinkFirstNode(*corner, face);
    object.faces.Remove(static_cast<size_t>(faceSlot));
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
    object.vertices.Remove(static_cast<size_t>(removedSlot));
}

} // namespace vistrel
