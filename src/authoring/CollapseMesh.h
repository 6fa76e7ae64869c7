#pragma once
// The working mesh of the progressive-mesh builder: flat arrays of faces (corners and
// neighbours by index) and vertices, coarsened in place by edge collapses. Vertex and
// face numbers are the slots of the finished MeshObject, so nothing is renumbered.
//
// Faces around a vertex are found by walking its fan through the neighbour links, so
// the mesh keeps no per-vertex face lists. Only vertices whose faces form one closed
// fan are ever collapsed ("free" vertices); the others (on a boundary, on a texture
// seam, or where the surface is not a manifold) are frozen at the start and stay put.

#include "authoring/AuthoringReport.h"
#include "authoring/ImportedScene.h"
#include "scene/Vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

inline constexpr int32_t kNoFace = -1;
inline constexpr int32_t kMaxGroups = 65535; // a face's group is 16-bit

struct CollapseMesh {
    std::vector<Vec3> positions;
    std::vector<std::array<float, 2>> texCoords; // empty = the mesh has none
    std::vector<std::array<int32_t, 3>> corners;    // per face: vertex numbers, counter-clockwise
    std::vector<std::array<int32_t, 3>> neighbours; // per face: k = across corner k -> k+1, kNoFace = boundary
    std::vector<uint16_t> faceGroup;                // per face: its connected component
    std::vector<uint8_t> faceAlive;
    std::vector<uint8_t> vertexAlive;
    std::vector<uint8_t> vertexFrozen; // never collapsed: not the centre of one closed fan
    std::vector<int32_t> vertexFace;   // per vertex: one present face that uses it
    std::vector<int32_t> valence;      // per vertex: present faces that use it
    int32_t groupCount = 0;
    int32_t aliveFaces = 0;
    int32_t aliveVertices = 0;

    int32_t vertexCount() const { return static_cast<int32_t>(positions.size()); }
    int32_t faceCount() const { return static_cast<int32_t>(corners.size()); }
    bool hasTexCoords() const { return !texCoords.empty(); }

    // The corner (0..2) of `face` that is `vertex`, or -1.
    int CornerOf(int32_t face, int32_t vertex) const {
        for (int k = 0; k < 3; ++k)
            if (corners[face][k] == vertex) return k;
        return -1;
    }
};

// Builds the working mesh from a cleaned mesh (see WeldMesh): every vertex used, no
// triangle naming a vertex twice, every index in range, every coordinate finite.
// Faces sharing an edge in opposite directions become neighbours; an edge used by one
// face, by more than two, or twice in the same direction is a boundary for all of them.
// Groups are the components connected through shared vertices (beyond 65535 of them,
// the rest share the last group). Returns false with `error` for input that breaks the
// preconditions. O(n).
bool BuildCollapseMesh(const ImportedMesh& mesh, CollapseMesh& working, AuthoringReport& error);

// Freezes every vertex that is not the centre of one closed fan of at least three faces
// (walking its fan from vertexFace comes back without meeting a boundary, having seen
// every face that uses it), and every vertex no face uses. O(n).
void FreezeVertices(CollapseMesh& mesh);

// The face after `face` around `vertex`: the neighbour across the edge from `vertex`
// to the next corner. kNoFace on a boundary.
inline int32_t NextFaceAround(const CollapseMesh& mesh, int32_t face, int32_t vertex) {
    return mesh.neighbours[face][mesh.CornerOf(face, vertex)];
}

// Calls visit(face, corner) for each face of a free vertex's closed fan, starting at its
// vertexFace, with the corner (0..2) of the face that is the vertex; stops early when
// visit returns false. The corner found for the visit is the one the step to the next
// face needs: the walk runs for every fan of every collapse tried, so it looks it up
// once a face. O(valence).
template <typename Visit>
void ForEachCornerAround(const CollapseMesh& mesh, int32_t vertex, Visit&& visit) {
    const int32_t start = mesh.vertexFace[vertex];
    int32_t face = start;
    for (int32_t steps = 0; steps <= mesh.valence[vertex]; ++steps) {
        const int corner = mesh.CornerOf(face, vertex);
        if (!visit(face, corner)) return;
        face = mesh.neighbours[face][corner];
        if (face == kNoFace || face == start) return;
    }
}

// The vertices joined to a free vertex by an edge, one per face of its fan.
void RingOf(const CollapseMesh& mesh, int32_t vertex, std::vector<int32_t>& ring);

} // namespace vistrel
