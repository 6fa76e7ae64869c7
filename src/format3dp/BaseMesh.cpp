#include "format3dp/BaseMesh.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace vistrel {
namespace {

constexpr int32_t kNoFace = -1;

int Next(int corner) { return corner == 2 ? 0 : corner + 1; }
int Previous(int corner) { return corner == 0 ? 2 : corner - 1; }

// The present mesh in slot tables, and the corners around each vertex: corner
// face * 3 + k is on the list of the vertex face k names, linked through `nextCorner`.
// Flat arrays rather than a list per vertex: a million-face mesh would otherwise take
// half a million small allocations. A removed face's corners stay on their lists and
// are skipped where a list is walked.
//
// A full mesh whose records come from its own coarsening needs no lists: there each
// record's moved faces are exactly the faces, besides the two new ones, that hold its
// new vertex when it is undone (`facesByRecord`). Walking lists that grow as vertices
// merge took two thirds of deriving a million-face base.
struct WorkingMesh {
    BaseMesh& base;
    std::vector<int32_t> firstCorner; // per vertex slot; kNoCorner: none
    std::vector<int32_t> nextCorner;  // per corner
    bool facesByRecord = false;

    static constexpr int32_t kNoCorner = -1;

    bool VertexPresent(int32_t slot) const {
        return slot >= 0 && slot < static_cast<int32_t>(base.vertices.size()) &&
               base.vertices[static_cast<size_t>(slot)].present;
    }
    bool FacePresent(int32_t slot) const {
        return slot >= 0 && slot < static_cast<int32_t>(base.faces.size()) && base.faces[static_cast<size_t>(slot)].present;
    }
    BaseMesh::FaceEntry& FaceAt(int32_t slot) { return base.faces[static_cast<size_t>(slot)]; }
    void AddCorner(int32_t vertex, int32_t corner) {
        nextCorner[static_cast<size_t>(corner)] = firstCorner[static_cast<size_t>(vertex)];
        firstCorner[static_cast<size_t>(vertex)] = corner;
    }
};

void CopyPresentMesh(const MeshObject& object, WorkingMesh& mesh) {
    BaseMesh& base = mesh.base;
    base.vertices.assign(object.vertices.size(), {});
    base.faces.assign(object.faces.size(), {});
    mesh.firstCorner.assign(object.vertices.size(), WorkingMesh::kNoCorner);
    mesh.nextCorner.assign(object.faces.size() * 3, WorkingMesh::kNoCorner);
    for (const Vertex* vertex : object.vertices.presentElements()) {
        BaseMesh::VertexEntry& entry = base.vertices[static_cast<size_t>(vertex->index)];
        entry.present = true;
        entry.position = vertex->position;
        if (object.hasTexCoords != 0) {
            const float* uv = object.texCoordOf(*vertex);
            entry.texCoord = {uv[0], uv[1]};
        }
    }
    for (const Face* face : object.faces.presentElements()) {
        BaseMesh::FaceEntry& entry = base.faces[static_cast<size_t>(face->index)];
        entry.present = true;
        for (int k = 0; k < 3; ++k) {
            entry.corners[k] = face->vertices[k]->index;
            entry.neighbours[k] = face->neighbours[k] != nullptr ? face->neighbours[k]->index : kNoFace;
            mesh.AddCorner(entry.corners[k], face->index * 3 + k);
        }
        const FaceSlotMark& mark = object.faceMark(*face);
        entry.group = mark.group;
        entry.material = mark.material;
    }
    base.groups.clear();
    for (const SplitGroup& group : object.groups)
        base.groups.push_back({group.anchorFace, group.faceCount, group.vertexCount});
    base.activeVertices = object.activeVertices;
    base.activeFaces = object.activeFaces;
}

int CountHolding(const BaseMesh::FaceEntry& face, int32_t neighbour) {
    return static_cast<int>(std::count(std::begin(face.neighbours), std::end(face.neighbours), neighbour));
}

// One new face of the record as undo finds it (UndoFitsMesh's checks, on the tables):
// `corner` holds `first`, the next corner `second`, neighbour `corner` is the other new
// face, and the two outer neighbours are present, distinct, other faces holding it once.
bool NewFaceFits(WorkingMesh& mesh, int32_t slot, int corner, int32_t first, int32_t second, int32_t otherNew) {
    const BaseMesh::FaceEntry& face = mesh.FaceAt(slot);
    if (face.corners[corner] != first || face.corners[Next(corner)] != second) return false;
    if (face.neighbours[corner] != otherNew) return false;
    const int32_t outerA = face.neighbours[Next(corner)];
    const int32_t outerB = face.neighbours[Previous(corner)];
    if (!mesh.FacePresent(outerA) || !mesh.FacePresent(outerB)) return false;
    if (outerA == outerB || outerA == slot || outerB == slot || outerA == otherNew || outerB == otherNew) return false;
    return CountHolding(mesh.FaceAt(outerA), slot) == 1 && CountHolding(mesh.FaceAt(outerB), slot) == 1;
}

bool UndoFits(WorkingMesh& mesh, const VertexSplit& r) {
    if (r.leftCorner < 0 || r.leftCorner > 2 || r.rightCorner < 0 || r.rightCorner > 2) return false;
    if (!mesh.VertexPresent(r.splitVertex) || !mesh.VertexPresent(r.newVertex) || r.splitVertex == r.newVertex)
        return false;
    if (!mesh.FacePresent(r.leftFace) || !mesh.FacePresent(r.rightFace) || r.leftFace == r.rightFace) return false;
    return NewFaceFits(mesh, r.leftFace, r.leftCorner, r.splitVertex, r.newVertex, r.rightFace) &&
           NewFaceFits(mesh, r.rightFace, r.rightCorner, r.newVertex, r.splitVertex, r.leftFace);
}

// The outer neighbours of a removed new face become each other's neighbours again.
void CloseOverFace(WorkingMesh& mesh, int32_t slot, int corner) {
    const BaseMesh::FaceEntry& face = mesh.FaceAt(slot);
    const int32_t a = face.neighbours[Next(corner)];
    const int32_t b = face.neighbours[Previous(corner)];
    std::replace(std::begin(mesh.FaceAt(a).neighbours), std::end(mesh.FaceAt(a).neighbours), slot, b);
    std::replace(std::begin(mesh.FaceAt(b).neighbours), std::end(mesh.FaceAt(b).neighbours), slot, a);
}

void HandBackListedCorners(WorkingMesh& mesh, const VertexSplit& r);
void HandBackMovedFaces(WorkingMesh& mesh, const VertexSplit& r);

// The split undone on the tables, as UndoSplit does it on the mesh: the split vertex
// back at the midpoint, the two new faces closed over and removed, and the new vertex's
// faces handed back to the split vertex.
void UndoOnTables(WorkingMesh& mesh, const VertexSplit& r, bool hasTexCoords, BaseMesh::GroupCounters& group) {
    BaseMesh& base = mesh.base;
    BaseMesh::VertexEntry& split = base.vertices[static_cast<size_t>(r.splitVertex)];
    BaseMesh::VertexEntry& added = base.vertices[static_cast<size_t>(r.newVertex)];
    split.position = (split.position + added.position) / 2.0f;
    if (hasTexCoords) {
        split.texCoord[0] = (added.texCoord[0] + split.texCoord[0]) * 0.5f;
        split.texCoord[1] = (added.texCoord[1] + split.texCoord[1]) * 0.5f;
    }
    CloseOverFace(mesh, r.leftFace, r.leftCorner);
    CloseOverFace(mesh, r.rightFace, r.rightCorner);
    const uint16_t leftGroup = mesh.FaceAt(r.leftFace).group;
    if (leftGroup < base.groups.size()) {
        int32_t& anchor = base.groups[leftGroup].anchorFace;
        if (anchor == r.leftFace || anchor == r.rightFace) anchor = r.leftOuter[0];
    }
    mesh.FaceAt(r.leftFace) = {};
    mesh.FaceAt(r.rightFace) = {};

    if (mesh.facesByRecord)
        HandBackMovedFaces(mesh, r);
    else
        HandBackListedCorners(mesh, r);
    added = {};

    base.activeFaces -= 2;
    base.activeVertices -= 1;
    group.faceCount -= 2;
    group.vertexCount -= 1;
}

void HandBackListedCorners(WorkingMesh& mesh, const VertexSplit& r) {
    // Every corner that names the new vertex names the split vertex again.
    int32_t corner = mesh.firstCorner[static_cast<size_t>(r.newVertex)];
    mesh.firstCorner[static_cast<size_t>(r.newVertex)] = WorkingMesh::kNoCorner;
    while (corner != WorkingMesh::kNoCorner) {
        const int32_t next = mesh.nextCorner[static_cast<size_t>(corner)];
        const int32_t slot = corner / 3;
        if (mesh.FacePresent(slot)) {
            mesh.FaceAt(slot).corners[corner % 3] = r.splitVertex;
            mesh.AddCorner(r.splitVertex, corner);
        }
        corner = next;
    }
}

// A moved face that is gone or no longer holds the new vertex is passed over, as a
// listed corner would be; one the record leaves out keeps naming the removed vertex,
// which NamesOnlyPresentVertices finds.
void HandBackMovedFaces(WorkingMesh& mesh, const VertexSplit& r) {
    for (const int32_t slot : r.movedFaces) {
        if (!mesh.FacePresent(slot)) continue;
        for (int32_t& corner : mesh.FaceAt(slot).corners)
            if (corner == r.newVertex) corner = r.splitVertex;
    }
}

bool NamesOnlyPresentVertices(const WorkingMesh& mesh) {
    for (const BaseMesh::FaceEntry& face : mesh.base.faces)
        if (face.present)
            for (const int32_t corner : face.corners)
                if (!mesh.VertexPresent(corner)) return false;
    return true;
}


// Undoes every group's applied records, last first, from `current[g]` back along the
// chain's prev links.
bool UndoEveryGroup(WorkingMesh& mesh, std::span<const VertexSplit* const> current, bool hasTexCoords,
                    const std::string& name, std::string& error) {
    for (size_t g = 0; g < current.size(); ++g) {
        for (const VertexSplit* r = current[g]; r != nullptr; r = r->prev) {
            if (!UndoFits(mesh, *r)) {
                error = "object \"" + name + "\" group " + std::to_string(g) + ": a split could not be undone";
                return false;
            }
            UndoOnTables(mesh, *r, hasTexCoords, mesh.base.groups[g]);
        }
    }
    return true;
}

bool TooManyCorners(size_t faceSlots, const std::string& name, std::string& error) {
    if (faceSlots <= static_cast<size_t>(INT32_MAX / 3)) return false; // corners are numbered in 32 bits
    error = "object \"" + name + "\": too many face slots";
    return true;
}

void CopyFullTables(const FullMeshTables& full, WorkingMesh& mesh) {
    BaseMesh& base = mesh.base;
    const size_t vertexCount = full.positions.size(), faceCount = full.corners.size();
    const bool renumbered = !full.vertexSlot.empty();
    const auto vertexAt = [&](int32_t v) { return renumbered ? full.vertexSlot[static_cast<size_t>(v)] : v; };
    const auto faceAt = [&](int32_t f) { return renumbered && f >= 0 ? full.faceSlot[static_cast<size_t>(f)] : f; };
    base.vertices.assign(vertexCount, {});
    base.faces.assign(faceCount, {});
    mesh.facesByRecord = true;
    for (size_t v = 0; v < vertexCount; ++v) {
        BaseMesh::VertexEntry& entry = base.vertices[static_cast<size_t>(vertexAt(static_cast<int32_t>(v)))];
        entry.present = true;
        entry.position = full.positions[v];
        if (full.hasTexCoords) entry.texCoord = full.texCoords[v];
    }
    for (size_t f = 0; f < faceCount; ++f) {
        BaseMesh::FaceEntry& entry = base.faces[static_cast<size_t>(faceAt(static_cast<int32_t>(f)))];
        entry.present = true;
        for (int k = 0; k < 3; ++k) {
            entry.corners[k] = vertexAt(full.corners[f][k]);
            entry.neighbours[k] = faceAt(full.neighbours[f][k]);
        }
        entry.group = full.faceGroup[f];
        entry.material = full.material;
    }
    base.groups.assign(full.groups.begin(), full.groups.end());
    base.activeVertices = static_cast<int32_t>(vertexCount);
    base.activeFaces = static_cast<int32_t>(faceCount);
}

// Whether `slots` sends 0 .. count - 1 onto 0 .. count - 1, each once.
bool IsPermutation(std::span<const int32_t> slots, size_t count) {
    if (slots.size() != count) return false;
    std::vector<uint8_t> taken(count, 0);
    for (const int32_t slot : slots) {
        if (slot < 0 || static_cast<size_t>(slot) >= count || taken[static_cast<size_t>(slot)]) return false;
        taken[static_cast<size_t>(slot)] = 1;
    }
    return true;
}

// Whether the tables hold what CopyFullTables reads: a texture coordinate, neighbours
// and a group for every element, corners that name vertices there are.
bool ConsistentTables(const FullMeshTables& full) {
    const size_t faces = full.corners.size();
    if (full.neighbours.size() != faces || full.faceGroup.size() != faces) return false;
    if (full.hasTexCoords && full.texCoords.size() != full.positions.size()) return false;
    if (full.current.size() != full.groups.size()) return false;
    if (!full.vertexSlot.empty() || !full.faceSlot.empty()) {
        if (!IsPermutation(full.vertexSlot, full.positions.size()) || !IsPermutation(full.faceSlot, faces)) return false;
        for (const auto& neighbours : full.neighbours)
            for (const int32_t f : neighbours)
                if (f >= 0 && static_cast<size_t>(f) >= faces) return false;
    }
    for (const auto& corners : full.corners)
        for (const int32_t v : corners)
            if (v < 0 || static_cast<size_t>(v) >= full.positions.size()) return false;
    return true;
}

} // namespace

bool DeriveBaseMesh(const MeshObject& object, BaseMesh& base, std::string& error) {
    if (TooManyCorners(object.faces.size(), object.name, error)) return false;
    WorkingMesh mesh{base, {}, {}, false};
    CopyPresentMesh(object, mesh);
    std::vector<const VertexSplit*> current;
    current.reserve(object.groups.size());
    for (const SplitGroup& group : object.groups) current.push_back(group.currentSplit);
    return UndoEveryGroup(mesh, current, object.hasTexCoords != 0, object.name, error);
}

bool DeriveBaseMesh(const FullMeshTables& full, BaseMesh& base, std::string& error) {
    if (TooManyCorners(full.corners.size(), full.name, error)) return false;
    if (!ConsistentTables(full)) {
        error = "object \"" + full.name + "\": its tables do not fit together";
        return false;
    }
    WorkingMesh mesh{base, {}, {}, false};
    CopyFullTables(full, mesh);
    if (!UndoEveryGroup(mesh, full.current, full.hasTexCoords, full.name, error)) return false;
    if (NamesOnlyPresentVertices(mesh)) return true;
    error = "object \"" + full.name + "\": a split leaves a face at a vertex it removes";
    return false;
}

} // namespace vistrel
