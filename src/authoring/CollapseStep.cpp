#include "authoring/CollapseStep.h"

#include <span>

namespace vistrel {
namespace {

// The faces around the removed vertex between the two faces of the edge, walking from
// the left face's side: leftOuter 0 first, rightOuter 1 last.
void FacesMovingBack(const CollapseMesh& mesh, const CollapseCandidate& c, std::vector<int32_t>& moved) {
    moved.clear();
    moved.reserve(static_cast<size_t>(mesh.valence[c.removed]));
    int32_t face = NextFaceAround(mesh, c.leftFace, c.removed); // = leftOuter 0
    for (int32_t steps = 0; face != c.rightFace && face != kNoFace && steps < mesh.valence[c.removed]; ++steps) {
        moved.push_back(face);
        face = NextFaceAround(mesh, face, c.removed);
    }
}

// In `face`, the neighbour slot holding `from` now holds `to`.
void ReplaceNeighbour(CollapseMesh& mesh, int32_t face, int32_t from, int32_t to) {
    for (int32_t& n : mesh.neighbours[face])
        if (n == from) {
            n = to;
            return;
        }
}

VertexSplit SplitUndoing(const CollapseMesh& mesh, const CollapseCandidate& c,
                         const std::vector<uint16_t>& faceMaterial, const std::vector<int32_t>& moved) {
    VertexSplit r;
    r.movedFaceCount = static_cast<uint16_t>(moved.size());
    r.leftMaterial = faceMaterial[c.leftFace];
    r.rightMaterial = faceMaterial[c.rightFace];
    r.leftCorner = static_cast<int8_t>(c.leftCorner);
    r.rightCorner = static_cast<int8_t>(c.rightCorner);
    const Vec3 kept = mesh.positions[c.kept];
    const Vec3 removed = mesh.positions[c.removed];
    r.delta = (removed - kept) * 0.5f;
    if (mesh.hasTexCoords())
        for (int k = 0; k < 2; ++k)
            r.deltaTexCoord[k] = (mesh.texCoords[c.removed][k] - mesh.texCoords[c.kept][k]) * 0.5f;
    r.splitVertex = c.kept;
    r.newVertex = c.removed;
    r.leftVertex = c.leftVertex;
    r.rightVertex = c.rightVertex;
    r.leftFace = c.leftFace;
    r.rightFace = c.rightFace;
    r.leftOuter[0] = c.leftOuter[0];
    r.leftOuter[1] = c.leftOuter[1];
    r.rightOuter[0] = c.rightOuter[0];
    r.rightOuter[1] = c.rightOuter[1];
    r.movedFaces = moved;
    return r;
}

// The collapse itself; `moved` are the faces that go over from the removed vertex to
// the kept one (FacesMovingBack).
void ApplyCollapse(CollapseMesh& mesh, const CollapseCandidate& c, std::span<const int32_t> moved) {
    // The outer pairs close over the two vanishing faces.
    ReplaceNeighbour(mesh, c.leftOuter[0], c.leftFace, c.leftOuter[1]);
    ReplaceNeighbour(mesh, c.leftOuter[1], c.leftFace, c.leftOuter[0]);
    ReplaceNeighbour(mesh, c.rightOuter[0], c.rightFace, c.rightOuter[1]);
    ReplaceNeighbour(mesh, c.rightOuter[1], c.rightFace, c.rightOuter[0]);
    for (const int32_t face : moved) mesh.corners[face][mesh.CornerOf(face, c.removed)] = c.kept;

    mesh.faceAlive[c.leftFace] = 0;
    mesh.faceAlive[c.rightFace] = 0;
    mesh.vertexAlive[c.removed] = 0;
    mesh.valence[c.kept] += mesh.valence[c.removed] - 4;
    mesh.valence[c.removed] = 0;
    mesh.valence[c.leftVertex] -= 1;
    mesh.valence[c.rightVertex] -= 1;
    // Faces that survive: leftOuter 1 holds kept and leftVertex, rightOuter 0 holds
    // kept and rightVertex.
    mesh.vertexFace[c.kept] = c.leftOuter[1];
    mesh.vertexFace[c.leftVertex] = c.leftOuter[1];
    mesh.vertexFace[c.rightVertex] = c.rightOuter[0];
    mesh.vertexFace[c.removed] = kNoFace;

    mesh.positions[c.kept] = c.merged;
    if (mesh.hasTexCoords())
        for (int k = 0; k < 2; ++k)
            mesh.texCoords[c.kept][k] = (mesh.texCoords[c.kept][k] + mesh.texCoords[c.removed][k]) * 0.5f;
    mesh.aliveFaces -= 2;
    mesh.aliveVertices -= 1;
}

} // namespace

VertexSplit CollapseEdge(CollapseMesh& mesh, const CollapseCandidate& c, const std::vector<uint16_t>& faceMaterial,
                         std::vector<int32_t>& scratch) {
    FacesMovingBack(mesh, c, scratch);
    VertexSplit record = SplitUndoing(mesh, c, faceMaterial, scratch);
    ApplyCollapse(mesh, c, scratch);
    return record;
}

void CollapseEdgeUnrecorded(CollapseMesh& mesh, const CollapseCandidate& c, std::vector<int32_t>& scratch) {
    FacesMovingBack(mesh, c, scratch);
    ApplyCollapse(mesh, c, scratch);
}

} // namespace vistrel
