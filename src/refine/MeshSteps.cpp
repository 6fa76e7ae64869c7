// The face and vertex bookkeeping that apply and undo share. Each step tolerates empty
// slots and missing list nodes (it then does less), so it never follows a null pointer.

#include "refine/Refinement.h"

#include "refine/NormalRefresh.h"
#include "refine/UniqueVertices.h"

#include <algorithm>
#include <span>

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

// Sets the unit normal of every face in the vertex's list and the vertex normal to their
// average (0, 0, 0 without faces).
void RefreshFaceNormals(Vertex& vertex) {
    Vec3 sum;
    int count = 0;
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next) {
        node->face->normal = FaceNormal(*node->face);
        sum += node->face->normal;
        ++count;
    }
    vertex.normal = count > 0 ? sum / static_cast<float>(count) : Vec3{};
}

// Sets each vertex's normal to the average of the stored normals of the faces in its
// list, not normalised, walking several face lists in step. The sums
// still run in each list's order, so the results are the same; interleaving only lets
// the memory reads of one list overlap with those of the others.
void AverageStoredNormalsOf(std::span<Vertex* const> vertices) {
    constexpr size_t kLanes = 8;
    for (size_t first = 0; first < vertices.size(); first += kLanes) {
        const size_t lanes = std::min(kLanes, vertices.size() - first);
        const FaceNode* node[kLanes];
        Vec3 sum[kLanes];
        int count[kLanes] = {};
        for (size_t lane = 0; lane < lanes; ++lane) node[lane] = vertices[first + lane]->faceList;
        for (bool walking = true; walking;) {
            walking = false;
            for (size_t lane = 0; lane < lanes; ++lane) {
                if (node[lane] == nullptr) continue;
                sum[lane] += node[lane]->face->normal;
                ++count[lane];
                node[lane] = node[lane]->next;
                walking = true;
            }
        }
        for (size_t lane = 0; lane < lanes; ++lane)
            vertices[first + lane]->normal = count[lane] > 0 ? sum[lane] / static_cast<float>(count[lane]) : Vec3{};
    }
}

// Adds the corners of the vertex's faces to `corners`, leaving out `skip` and `alsoSkip`.
void AddCorners(const Vertex& vertex, const Vertex* skip, const Vertex* alsoSkip, UniqueVertices& corners) {
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next)
        for (Vertex* corner : node->face->vertices)
            if (corner != nullptr && corner != skip && corner != alsoSkip) corners.Add(corner);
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
    RefreshFaceNormals(*vertex);
    // A corner's average reads only face normals, all final by now, so averaging it once
    // gives what averaging it once per shared face would.
    UniqueVertices corners;
    AddCorners(*vertex, vertex, nullptr, corners);
    AverageStoredNormalsOf(corners.Vertices());
}

// Apart from the corners' repeated averages, the two calls this replaces differ from
// this pass only in values they overwrite later: the first call averages `added` over
// moved faces whose normals the second call then recomputes (and sets `added` again),
// and the second recomputes the two new faces' normals to the same values. Every other
// corner's last average in those calls read the face normals this pass leaves.
void RefreshNormalsAroundSplit(Vertex& split, Vertex& added) {
    RefreshFaceNormals(split);
    RefreshFaceNormals(added);
    UniqueVertices corners;
    AddCorners(split, &split, &added, corners);
    AddCorners(added, &split, &added, corners);
    AverageStoredNormalsOf(corners.Vertices());
}

} // namespace vistrel
