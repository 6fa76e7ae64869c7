#pragma once
// Triangle meshes as the progressive refinement needs them: slot arrays whose entries
// are created by splits and removed by undos, faces that know their neighbours, and
// vertices that know the faces around them.
//
// Invariants of a present mesh: every corner and neighbour pointer refers to a present
// vertex or face of the same object; adjacency is symmetric across the same edge; each
// vertex's face list holds exactly the present faces that use it, each through the
// face's node for the corner holding the vertex; activeVertices and activeFaces equal
// the numbers of non-null slots. Vertex normals may lag behind a split until
// RefreshStaleNormals (refine/NormalRefresh.h) runs.

#include "scene/ElementArena.h"
#include "scene/SlotArray.h"
#include "scene/SplitRecords.h"
#include "scene/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct Face;
struct MeshObject;

// One entry of a vertex's face list. Each face carries one node per corner, and a node
// that is linked is in the list of the vertex in its corner: walking a list reads the
// faces themselves, and a split moves a face from one vertex to another by unlinking
// and pushing its node, without allocating and without walking the list to find it.
struct FaceNode {
    ArenaPointer<FaceNode> next;
    ArenaPointer<ArenaPointer<FaceNode>> prevLink; // what points at this node; null while unlinked

    bool linked() const { return prevLink != nullptr; }
    Face* face() const; // the face that carries this node
};

// Half a cache line, aligned to its size, so reading a vertex never waits for two. Its
// refresh bookkeeping is kept beside it in its slot's mark (VertexSlotMark), and its
// texture coordinate in its slot's extras, so that a large mesh fills less memory.
struct alignas(32) Vertex {
    Vec3 position;
    Vec3 normal;                     // average of the unit normals of the faces around it
    int32_t index = 0;               // the vertex's slot
    ArenaPointer<FaceNode> faceList; // nodes of the faces that use this vertex

    Vertex() = default;
    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;

    // Links the face's node for the corner holding this vertex at the head of the list;
    // does nothing when no corner of the face holding this vertex has an unlinked node.
    void PushFace(Face* face);
    // Links `node` (unlinked) at the head of the list.
    void PushNode(FaceNode& node);
    int FaceListLength() const;
};

// One cache line, aligned to its size, so a node finds its face by rounding its own
// address down. Faces and vertices live in slot arrays, whose storage is in the element
// arena: the corner, neighbour and list pointers take 4 bytes each there. A face's
// material and group are kept beside it in its slot's mark (FaceSlotMark).
struct alignas(64) Face {
    FaceNode cornerNodes[3];              // k: this face in the face list of vertices[k]
    Vec3 normal;                          // Normalize(Cross(b - a, c - a))
    int32_t index = 0;                    // the face's slot
    ArenaPointer<Vertex> vertices[3];     // counter-clockwise seen from the normal's side
    ArenaPointer<Face> neighbours[3];     // k: across the edge corner k -> corner k+1; null = boundary

    Face() = default;
    Face(const Face&) = delete; // the nodes are linked into lists by address
    Face& operator=(const Face&) = delete;

    // 0..2, or -1.
    int CornerOf(const Vertex* vertex) const {
        const uint32_t v = ArenaPointer<Vertex>::Encode(vertex);
        return vertices[0].units() == v ? 0 : vertices[1].units() == v ? 1 : vertices[2].units() == v ? 2 : -1;
    }
    // 0..2, or -1.
    int NeighbourSlotOf(const Face* face) const {
        const uint32_t f = ArenaPointer<Face>::Encode(face);
        return neighbours[0].units() == f ? 0 : neighbours[1].units() == f ? 1 : neighbours[2].units() == f ? 2 : -1;
    }
};

// The corner (0..2) after `corner` counter-clockwise, and the one before it: the edge
// `corner` runs from `corner` to NextCorner(corner). Cheaper than `% 3` in hot loops.
inline int NextCorner(int corner) { return corner == 2 ? 0 : corner + 1; }
inline int PreviousCorner(int corner) { return corner == 0 ? 2 : corner - 1; }

static_assert(sizeof(Face) == 64 && sizeof(Vertex) == 32, "no element spans two cache lines");

inline Face* FaceNode::face() const {
    static_assert(offsetof(Face, cornerNodes) == 0 && sizeof(Face) == alignof(Face));
    return reinterpret_cast<Face*>(reinterpret_cast<uintptr_t>(this) & ~(uintptr_t{alignof(Face)} - 1));
}

// Inline: a split links and unlinks a dozen nodes.
inline void Vertex::PushNode(FaceNode& node) {
    node.next = faceList;
    node.prevLink = &faceList;
    if (faceList != nullptr) faceList->prevLink = &node.next;
    faceList = &node;
}

// Takes the node out of the list it is in; an unlinked node stays as it is.
inline void UnlinkNode(FaceNode& node) {
    if (!node.linked()) return;
    *node.prevLink = node.next;
    if (node.next != nullptr) node.next->prevLink = node.prevLink;
    node.next = nullptr;
    node.prevLink = nullptr;
}

// What a face's slot holds beside the face: its material and group. A split writes the
// marks of the slots it fills and reads that of the outer face whose group the new faces
// take; nothing else a split does reads them.
template <>
struct SlotMark<Face> {
    uint16_t material = 0; // index into the scene's materials
    uint16_t group = 0;    // index into the object's groups
};
using FaceSlotMark = SlotMark<Face>;

// What a vertex's slot holds beside the vertex. A split marks the split and new vertex.
template <>
struct SlotMark<Vertex> {
    uint8_t normalMarks = 0; // bookkeeping of the deferred normal refresh (refine/NormalRefresh.h)
};
using VertexSlotMark = SlotMark<Vertex>;

// A vertex's texture coordinate, apart from its mark: a mesh without them never touches
// it, and a mesh with them sets it for every vertex it creates.
template <>
struct SlotExtras<Vertex> {
    float texCoord[2] = {}; // meaningful only when the object has texture coordinates
};

struct MeshObject {
    std::string name;
    SlotArray<Vertex> vertices; // null = empty slot
    SlotArray<Face> faces;      // null = empty slot
    int32_t activeFaces = 0;
    int32_t activeVertices = 0;
    std::vector<SplitGroup> groups;
    int32_t appliedSplits = -1; // bookkeeping: -1 after reading, +1 per split, -1 per undo
    int32_t splitTotal = 0;     // announced by the file; the number received once the download ends
    int32_t hasTexCoords = 0;
    MeshObject* next = nullptr; // next object of the scene's objectList (non-owning)
    // Slots of vertices whose faces' normals are out of date since a split or undo moved
    // them; refine/NormalRefresh.h brings them up to date before anything reads normals.
    std::vector<int32_t> staleNormalVertices;
    // Set once more than a quarter of the vertices are marked stale: the list above then
    // stops growing, and the refresh passes over every face instead.
    bool manyNormalsStale = false;

    int32_t vertexSlots() const { return static_cast<int32_t>(vertices.size()); }
    int32_t faceSlots() const { return static_cast<int32_t>(faces.size()); }
    int32_t groupCount() const { return static_cast<int32_t>(groups.size()); }

    // Slots above 65535 in either array switch faces and split records to 32-bit indices.
    bool usesWideIndices() const { return vertexSlots() > 65535 || faceSlots() > 65535; }

    // A vertex's texture coordinate (u, v), meaningful when the object has them.
    float* texCoordOf(const Vertex& vertex) { return texCoordAt(static_cast<size_t>(vertex.index)); }
    const float* texCoordOf(const Vertex& vertex) const { return texCoordAt(static_cast<size_t>(vertex.index)); }
    float* texCoordAt(size_t slot) { return vertices.extras(slot).texCoord; }
    const float* texCoordAt(size_t slot) const { return vertices.extras(slot).texCoord; }

    // A present vertex's refresh bookkeeping (VertexSlotMark).
    VertexSlotMark& vertexMark(const Vertex& vertex) { return vertices.mark(static_cast<size_t>(vertex.index)); }
    const VertexSlotMark& vertexMark(const Vertex& vertex) const {
        return vertices.mark(static_cast<size_t>(vertex.index));
    }
    // A present face's material and group (FaceSlotMark).
    FaceSlotMark& faceMark(const Face& face) { return faces.mark(static_cast<size_t>(face.index)); }
    const FaceSlotMark& faceMark(const Face& face) const { return faces.mark(static_cast<size_t>(face.index)); }

    // The vertex or face in `slot`; null for an empty slot or one out of range.
    Vertex* vertexAt(int64_t slot) const {
        return slot >= 0 && slot < static_cast<int64_t>(vertices.size()) ? vertices[static_cast<size_t>(slot)] : nullptr;
    }
    Face* faceAt(int64_t slot) const {
        return slot >= 0 && slot < static_cast<int64_t>(faces.size()) ? faces[static_cast<size_t>(slot)] : nullptr;
    }
};

// Unit normal of a face from its corner positions; (0,0,0) when degenerate.
Vec3 FaceNormal(const Face& face);

} // namespace vistrel
