#pragma once
// Triangle meshes as the progressive refinement needs them: slot arrays whose entries
// are created by splits and removed by undos, faces that know their neighbours, and
// vertices that know the faces around them.
//
// Invariants of a present mesh: every corner and neighbour pointer refers to a present
// vertex or face of the same object; adjacency is symmetric across the same edge; each
// vertex's face list holds exactly the present faces that use it; activeVertices and
// activeFaces equal the numbers of non-null slots.

#include "scene/SplitRecords.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

struct Face;
struct MeshObject;

struct FaceNode {
    Face* face = nullptr;
    FaceNode* next = nullptr;
};

struct Vertex {
    Vec3 position;
    Vec3 normal;              // average of the unit normals of the faces around it
    float texCoord[2] = {};   // meaningful only when the object has texture coordinates
    int32_t index = 0;        // the vertex's slot
    FaceNode* faceList = nullptr; // owned; nodes move between vertices during splits

    Vertex() = default;
    Vertex(const Vertex&) = delete;
    Vertex& operator=(const Vertex&) = delete;
    ~Vertex();

    void PushFace(Face* face); // a new node at the head of the list
    int FaceListLength() const;
};

struct Face {
    Vec3 normal;                          // Normalize(Cross(b - a, c - a))
    Face* neighbours[3] = {};             // k: across the edge corner k -> corner k+1; null = boundary
    Vertex* vertices[3] = {};             // counter-clockwise seen from the normal's side
    int32_t index = 0;                    // the face's slot
    MeshObject* owner = nullptr;          // filled by the raytracer before it builds its octree
    uint16_t material = 0;                // index into the scene's materials
    uint16_t group = 0;                   // index into the object's groups

    int CornerOf(const Vertex* vertex) const; // 0..2, or -1
    int NeighbourSlotOf(const Face* face) const; // 0..2, or -1
};

struct MeshObject {
    std::string name;
    std::vector<std::unique_ptr<Vertex>> vertices; // null = empty slot
    std::vector<std::unique_ptr<Face>> faces;      // null = empty slot
    int32_t activeFaces = 0;
    int32_t activeVertices = 0;
    std::vector<SplitGroup> groups;
    int32_t appliedSplits = -1; // bookkeeping: -1 after reading, +1 per split, -1 per undo
    int32_t splitTotal = 0;     // announced by the file; the number received once the download ends
    int32_t hasTexCoords = 0;
    MeshObject* next = nullptr; // next object of the scene's objectList (non-owning)

    int32_t vertexSlots() const { return static_cast<int32_t>(vertices.size()); }
    int32_t faceSlots() const { return static_cast<int32_t>(faces.size()); }
    int32_t groupCount() const { return static_cast<int32_t>(groups.size()); }

    // Slots above 65535 in either array switch faces and split records to 32-bit indices.
    bool usesWideIndices() const { return vertexSlots() > 65535 || faceSlots() > 65535; }

    Vertex* vertexAt(int64_t slot) const;
    Face* faceAt(int64_t slot) const;
};

// Frees everything the object owns except the object itself, without recursion.
void ReleaseMesh(MeshObject& object);

// Unit normal of a face from its corner positions; (0,0,0) when degenerate.
Vec3 FaceNormal(const Face& face);

} // namespace vistrel
