// The face and vertex bookkeeping that apply and undo share. Each step tolerates empty
// slots and missing list nodes (it then does less), so it never follows a null pointer.

#include "refine/Refinement.h"

namespace vistrel {

// Frees the face in `faceSlot` after taking its nodes out of its corners' face lists.
// The caller has already detached it from its neighbours. Empty slot: nothing happens.
void RemoveFace(MeshObject& object, int32_t faceSlot) {
    Face* const face = object.faceAt(faceSlot);
    if (face == nullptr) return;
    for (FaceNode& node : face->cornerNodes) UnlinkNode(node);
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
        Face* const face = node->face();
        const int corner = face->CornerOf(removed);
        if (corner >= 0) face->vertices[corner] = kept;
    }
    ArenaPointer<FaceNode>* tail = &kept->faceList;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = removed->faceList;
    if (removed->faceList != nullptr) removed->faceList->prevLink = tail;
    removed->faceList = nullptr; // the nodes now belong to the kept vertex
    object.vertices.Remove(static_cast<size_t>(removedSlot));
}

} // namespace vistrel
