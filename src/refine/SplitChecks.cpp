#include "refine/SplitChecks.h"

#include "refine/MovedFaceSet.h"
#include "refine/Refinement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

bool Refuse(std::string* refusal, const std::string& reason) {
    if (refusal != nullptr) *refusal = "split record: " + reason;
    return false;
}

std::string Num(int64_t value) { return std::to_string(value); }

// "split vertex 7" + why the slot cannot serve as a present vertex, or "" when it can.
std::string MissingVertex(const MeshObject& object, const char* role, int32_t slot) {
    if (slot < 0 || slot >= object.vertexSlots())
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(object.vertexSlots()) +
               " vertex slots";
    if (object.vertexAt(slot) == nullptr) return std::string(role) + " " + Num(slot) + " is an empty slot";
    return {};
}

std::string MissingFace(const MeshObject& object, const char* role, int32_t slot) {
    if (slot < 0 || slot >= object.faceSlots())
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(object.faceSlots()) +
               " face slots";
    if (object.faceAt(slot) == nullptr) return std::string(role) + " " + Num(slot) + " is an empty slot";
    return {};
}

// Why a slot cannot receive a new element ("" when it is in range and empty).
std::string OccupiedSlot(int32_t slot, int32_t slotCount, bool present, const char* role,
                         const char* kind) {
    if (slot < 0 || slot >= slotCount)
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(slotCount) + " " + kind +
               " slots";
    if (present) return std::string(role) + " slot " + Num(slot) + " is already occupied";
    return {};
}

bool IsCornerRange(int8_t corner) { return corner >= 0 && corner <= 2; }

// One outer pair (leftOuter or rightOuter): both faces have the split vertex and the
// side vertex as corners and are each other's neighbours across that edge.
bool OuterPairFits(const MeshObject& object, const char* side, const int32_t outer[2],
                   const Vertex* split, const Vertex* sideVertex, std::string* refusal) {
    const Face* first = object.faceAt(outer[0]);
    const Face* second = object.faceAt(outer[1]);
    for (int k = 0; k < 2; ++k) {
        const Face* face = k == 0 ? first : second;
        if (face->CornerOf(split) < 0 || face->CornerOf(sideVertex) < 0)
            return Refuse(refusal, std::string(side) + "Outer " + Num(k) + " face " + Num(outer[k]) +
                                       " does not have split vertex " + Num(split->index) + " and " + side +
                                       "Vertex " + Num(sideVertex->index) + " as corners");
    }
    if (EdgeSlotTo(*first, split, sideVertex, second) < 0 || EdgeSlotTo(*second, split, sideVertex, first) < 0)
        return Refuse(refusal, std::string(side) + "Outer faces " + Num(outer[0]) + " and " + Num(outer[1]) +
                                   " are not adjacent across the edge " + Num(split->index) + "-" +
                                   Num(sideVertex->index));
    return true;
}

// Which outer faces move: the first of the left pair and the second of the right pair
// border the new vertex after the split, the other two keep the split vertex.
bool OuterMovesFit(const VertexSplit& record, const MovedFaceSet& moved, const MeshObject& object,
                   std::string* refusal) {
    // leftOuter 0 and rightOuter 1 border the new vertex after the split, so they must
    // move to it: a record that moves no face cannot close the faces around the new
    // vertex and would leave neighbours that disagree about their shared edge.
    if (record.movedFaceCount == 0)
        return Refuse(refusal, "moves no faces, so leftOuter 0 and rightOuter 1 cannot border the new vertex");
    struct Expectation { const char* name; int32_t slot; bool moves; };
    const Expectation expectations[4] = {{"leftOuter 0", record.leftOuter[0], true},
                                         {"leftOuter 1", record.leftOuter[1], false},
                                         {"rightOuter 0", record.rightOuter[0], false},
                                         {"rightOuter 1", record.rightOuter[1], true}};
    for (const Expectation& e : expectations) {
        if (moved.Contains(object.faceAt(e.slot)) != e.moves)
            return Refuse(refusal, std::string(e.name) + " face " + Num(e.slot) +
                                       (e.moves ? " is not among the moved faces" : " is among the moved faces"));
    }
    return true;
}

// The moved faces must form the fan around the split vertex that the new vertex takes
// over: across every edge at the split vertex, a moved face borders a moved face, the
// boundary, or the one outer face the new faces will sit between.
bool MovedFacesFormFan(const MeshObject& object, const VertexSplit& record, const MovedFaceSet& moved,
                       const Vertex* split, std::string* refusal) {
    const Face* leftMoved = object.faceAt(record.leftOuter[0]);
    const Face* leftKept = object.faceAt(record.leftOuter[1]);
    const Face* rightKept = object.faceAt(record.rightOuter[0]);
    const Face* rightMoved = object.faceAt(record.rightOuter[1]);
    const Vertex* leftVertex = object.vertexAt(record.leftVertex);
    const Vertex* rightVertex = object.vertexAt(record.rightVertex);
    for (const int32_t slot : record.movedFaces) {
        const Face* face = object.faceAt(slot);
        for (int k = 0; k < 3; ++k) {
            // Edge k runs corner k -> k+1; it touches the split vertex at either end.
            const Vertex* from = face->vertices[k];
            const Vertex* to = face->vertices[(k + 1) % 3];
            if (from != split && to != split) continue;
            const Vertex* other = from == split ? to : from;
            const Face* across = face->neighbours[k];
            if (across == nullptr || moved.Contains(across)) continue;
            if (face == leftMoved && other == leftVertex && across == leftKept) continue;
            if (face == rightMoved && other == rightVertex && across == rightKept) continue;
            return Refuse(refusal, "moved face " + Num(slot) + " borders face " + Num(across->index) +
                                       " across the edge " + Num(split->index) + "-" + Num(other->index) +
                                       ", which does not move with it");
        }
    }
    return true;
}

// Every moved face has its node for the split-vertex corner in the split vertex's face
// list (the apply moves those nodes): a linked node is in the list of its corner's
// vertex, so looking at the node is enough.
bool MovedFacesListed(const MeshObject& object, const VertexSplit& record, const Vertex* split,
                      std::string* refusal) {
    for (const int32_t slot : record.movedFaces) {
        const Face* face = object.faceAt(slot);
        if (!face->cornerNodes[face->CornerOf(split)].linked())
            return Refuse(refusal, "moved face " + Num(slot) + " is missing from the face list of split vertex " +
                                       Num(split->index));
    }
    return true;
}

bool IndicesInRange(const MeshObject& object, const VertexSplit& r, std::string* refusal) {
    if (r.movedFaceCount > kMaxMovedFaces)
        return Refuse(refusal, "moves " + Num(r.movedFaceCount) + " faces, more than " + Num(kMaxMovedFaces));
    if (r.movedFaces.size() != r.movedFaceCount)
        return Refuse(refusal, "moved-face count " + Num(r.movedFaceCount) + " does not match its " +
                                   Num(static_cast<int64_t>(r.movedFaces.size())) + " entries");
    if (!IsCornerRange(r.leftCorner)) return Refuse(refusal, "left corner " + Num(r.leftCorner) + " is not 0, 1 or 2");
    if (!IsCornerRange(r.rightCorner))
        return Refuse(refusal, "right corner " + Num(r.rightCorner) + " is not 0, 1 or 2");

    const std::pair<const char*, int32_t> vertices[3] = {
        {"split vertex", r.splitVertex}, {"leftVertex", r.leftVertex}, {"rightVertex", r.rightVertex}};
    for (const auto& [role, slot] : vertices)
        if (std::string why = MissingVertex(object, role, slot); !why.empty()) return Refuse(refusal, why);
    if (std::string why = OccupiedSlot(r.newVertex, object.vertexSlots(), object.vertexAt(r.newVertex) != nullptr,
                                       "new vertex", "vertex");
        !why.empty())
        return Refuse(refusal, why);
    if (std::string why = OccupiedSlot(r.leftFace, object.faceSlots(), object.faceAt(r.leftFace) != nullptr,
                                       "left face", "face");
        !why.empty())
        return Refuse(refusal, why);
    if (std::string why = OccupiedSlot(r.rightFace, object.faceSlots(), object.faceAt(r.rightFace) != nullptr,
                                       "right face", "face");
        !why.empty())
        return Refuse(refusal, why);
    if (r.leftFace == r.rightFace) return Refuse(refusal, "left and right face share slot " + Num(r.leftFace));

    const std::pair<const char*, int32_t> outers[4] = {{"leftOuter 0 face", r.leftOuter[0]},
                                                       {"leftOuter 1 face", r.leftOuter[1]},
                                                       {"rightOuter 0 face", r.rightOuter[0]},
                                                       {"rightOuter 1 face", r.rightOuter[1]}};
    for (const auto& [role, slot] : outers)
        if (std::string why = MissingFace(object, role, slot); !why.empty()) return Refuse(refusal, why);
    for (const int32_t slot : r.movedFaces)
        if (std::string why = MissingFace(object, "moved face", slot); !why.empty()) return Refuse(refusal, why);
    return true;
}

} // namespace

int EdgeSlotTo(const Face& face, const Vertex* a, const Vertex* b, const Face* neighbour) {
    for (int k = 0; k < 3; ++k) {
        const Vertex* from = face.vertices[k];
        const Vertex* to = face.vertices[(k + 1) % 3];
        const bool joins = (from == a && to == b) || (from == b && to == a);
        if (joins && face.neighbours[k] == neighbour) return k;
    }
    return -1;
}

bool SplitFitsMesh(const MeshObject& object, const VertexSplit& r, std::string* refusal) {
    if (!IndicesInRange(object, r, refusal)) return false;

    const Vertex* split = object.vertexAt(r.splitVertex);
    const Vertex* leftVertex = object.vertexAt(r.leftVertex);
    const Vertex* rightVertex = object.vertexAt(r.rightVertex);
    if (leftVertex == split) return Refuse(refusal, "leftVertex is split vertex " + Num(r.splitVertex));
    if (rightVertex == split) return Refuse(refusal, "rightVertex is split vertex " + Num(r.splitVertex));
    if (leftVertex == rightVertex)
        return Refuse(refusal, "leftVertex and rightVertex are both vertex " + Num(r.leftVertex));

    for (const int32_t slot : r.movedFaces) {
        if (object.faceAt(slot)->CornerOf(split) < 0)
            return Refuse(refusal, "moved face " + Num(slot) + " does not have split vertex " + Num(r.splitVertex) +
                                       " as a corner");
    }
    const MovedFaceSet moved(object, r.movedFaces);
    if (moved.HasDuplicate()) {
        std::vector<int32_t> slots = r.movedFaces;
        std::sort(slots.begin(), slots.end());
        const auto twice = std::adjacent_find(slots.begin(), slots.end());
        return Refuse(refusal, "moved face " + Num(*twice) + " is listed twice");
    }

    return OuterPairFits(object, "left", r.leftOuter, split, leftVertex, refusal) &&
           OuterPairFits(object, "right", r.rightOuter, split, rightVertex, refusal) &&
           OuterMovesFit(r, moved, object, refusal) && MovedFacesFormFan(object, r, moved, split, refusal) &&
           MovedFacesListed(object, r, split, refusal);
}

bool SplitMaterialsExist(const VertexSplit& r, int32_t materialCount, std::string* refusal) {
    if (r.leftMaterial >= materialCount)
        return Refuse(refusal, "left material " + Num(r.leftMaterial) + " is not below the " + Num(materialCount) +
                                   " materials");
    if (r.rightMaterial >= materialCount)
        return Refuse(refusal, "right material " + Num(r.rightMaterial) + " is not below the " +
                                   Num(materialCount) + " materials");
    return true;
}

namespace {

int CountSlotsHolding(const Face& face, const Face* neighbour) {
    int count = 0;
    for (const Face* slot : face.neighbours) count += slot == neighbour ? 1 : 0;
    return count;
}

// One new face of an applied split, as undo finds it: `corner` holds `first`, the next
// corner holds `second`, neighbour `corner` is the other new face, and the two outer
// neighbours are present, are not new faces, differ, and hold this face exactly once.
bool NewFaceFits(const char* side, int32_t slot, const Face& face, int corner, const Vertex* first,
                 const Vertex* second, const Face* otherNew, std::string* refusal) {
    const std::string name = std::string(side) + " face " + Num(slot);
    if (face.vertices[corner] != first || face.vertices[(corner + 1) % 3] != second)
        return Refuse(refusal, name + " no longer has vertices " + Num(first->index) + " and " +
                                   Num(second->index) + " in corners " + Num(corner) + " and " +
                                   Num((corner + 1) % 3));
    if (face.neighbours[corner] != otherNew)
        return Refuse(refusal, name + " no longer borders face " + Num(otherNew->index) + " across corner " +
                                   Num(corner));
    const Face* outerA = face.neighbours[(corner + 1) % 3];
    const Face* outerB = face.neighbours[(corner + 2) % 3];
    if (outerA == nullptr || outerB == nullptr) return Refuse(refusal, name + " has lost an outer neighbour");
    if (outerA == outerB || outerA == &face || outerB == &face || outerA == otherNew || outerB == otherNew)
        return Refuse(refusal, name + " has outer neighbours that are not two distinct other faces");
    if (CountSlotsHolding(*outerA, &face) != 1 || CountSlotsHolding(*outerB, &face) != 1)
        return Refuse(refusal, name + " is not held exactly once by each outer neighbour");
    return true;
}

} // namespace

bool UndoFitsMesh(const MeshObject& object, const VertexSplit& r, std::string* refusal) {
    if (!IsCornerRange(r.leftCorner)) return Refuse(refusal, "left corner " + Num(r.leftCorner) + " is not 0, 1 or 2");
    if (!IsCornerRange(r.rightCorner))
        return Refuse(refusal, "right corner " + Num(r.rightCorner) + " is not 0, 1 or 2");
    if (std::string why = MissingVertex(object, "split vertex", r.splitVertex); !why.empty())
        return Refuse(refusal, why);
    if (std::string why = MissingVertex(object, "new vertex", r.newVertex); !why.empty()) return Refuse(refusal, why);
    if (std::string why = MissingFace(object, "left face", r.leftFace); !why.empty()) return Refuse(refusal, why);
    if (std::string why = MissingFace(object, "right face", r.rightFace); !why.empty()) return Refuse(refusal, why);
    const Vertex* split = object.vertexAt(r.splitVertex);
    const Vertex* added = object.vertexAt(r.newVertex);
    const Face* left = object.faceAt(r.leftFace);
    const Face* right = object.faceAt(r.rightFace);
    if (split == added) return Refuse(refusal, "split vertex and new vertex share slot " + Num(r.splitVertex));
    if (left == right) return Refuse(refusal, "left and right face share slot " + Num(r.leftFace));
    return NewFaceFits("left", r.leftFace, *left, r.leftCorner, split, added, right, refusal) &&
           NewFaceFits("right", r.rightFace, *right, r.rightCorner, added, split, left, refusal);
}

} // namespace vistrel
