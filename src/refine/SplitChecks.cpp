#include "refine/SplitChecks.h"

#include "refine/MovedFaceSet.h"
#include "refine/Refinement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

[[gnu::cold]] bool Refuse(std::string* refusal, const std::string& reason) {
    if (refusal != nullptr) *refusal = "split record: " + reason;
    return false;
}

std::string Num(int64_t value) { return std::to_string(value); }

// Why a slot cannot serve as a present vertex ("split vertex 7 is an empty slot"). The
// reason texts are made only for a refused record: formatting them for every record
// would cost more than checking it.
[[gnu::cold, gnu::noinline]] std::string MissingVertexReason(const MeshObject& object, const char* role,
                                                            int32_t slot) {
    if (slot < 0 || slot >= object.vertexSlots())
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(object.vertexSlots()) +
               " vertex slots";
    return std::string(role) + " " + Num(slot) + " is an empty slot";
}

[[gnu::cold, gnu::noinline]] std::string MissingFaceReason(const MeshObject& object, const char* role, int32_t slot) {
    if (slot < 0 || slot >= object.faceSlots())
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(object.faceSlots()) +
               " face slots";
    return std::string(role) + " " + Num(slot) + " is an empty slot";
}

// Why a slot cannot receive a new element: out of range or occupied.
[[gnu::cold, gnu::noinline]] std::string OccupiedSlotReason(int32_t slot, int32_t slotCount, const char* role,
                                                           const char* kind) {
    if (slot < 0 || slot >= slotCount)
        return std::string(role) + " " + Num(slot) + " is outside the " + Num(slotCount) + " " + kind + " slots";
    return std::string(role) + " slot " + Num(slot) + " is already occupied";
}

// The refusals of the three lookups below, kept out of line so the lookups stay small
// enough to inline.
[[gnu::cold, gnu::noinline]] bool RefuseMissingVertex(const MeshObject& object, const char* role, int32_t slot,
                                                      std::string* refusal) {
    return Refuse(refusal, MissingVertexReason(object, role, slot));
}

[[gnu::cold, gnu::noinline]] bool RefuseMissingFace(const MeshObject& object, const char* role, int32_t slot,
                                                    std::string* refusal) {
    return Refuse(refusal, MissingFaceReason(object, role, slot));
}

[[gnu::cold, gnu::noinline]] bool RefuseOccupiedSlot(int32_t slot, int32_t slotCount, const char* role,
                                                     const char* kind, std::string* refusal) {
    return Refuse(refusal, OccupiedSlotReason(slot, slotCount, role, kind));
}

// The vertex or face in `slot` into `found`; false with the reason when there is none.
inline bool FindVertex(const MeshObject& object, const char* role, int32_t slot, Vertex*& found,
                       std::string* refusal) {
    found = object.vertexAt(slot);
    return found != nullptr || RefuseMissingVertex(object, role, slot, refusal);
}

inline bool FindFace(const MeshObject& object, const char* role, int32_t slot, Face*& found, std::string* refusal) {
    found = object.faceAt(slot);
    return found != nullptr || RefuseMissingFace(object, role, slot, refusal);
}

// True when `slot` is in range and empty, so a split can create an element there.
inline bool FreeSlot(int32_t slot, int32_t slotCount, bool present, const char* role, const char* kind,
                     std::string* refusal) {
    return (slot >= 0 && slot < slotCount && !present) || RefuseOccupiedSlot(slot, slotCount, role, kind, refusal);
}

bool IsCornerRange(int8_t corner) { return corner >= 0 && corner <= 2; }

// One outer pair (leftOuter or rightOuter): both faces have the split vertex and the
// side vertex as corners and are each other's neighbours across that edge, in the
// neighbour slots `edgeSlots` receives.
bool OuterPairFits(const char* side, const int32_t slots[2], Face* const outer[2], const Vertex* split,
                   const Vertex* sideVertex, int8_t edgeSlots[2], std::string* refusal) {
    for (int k = 0; k < 2; ++k) {
        const int splitCorner = outer[k]->CornerOf(split);
        const int sideCorner = outer[k]->CornerOf(sideVertex);
        if (splitCorner < 0 || sideCorner < 0)
            return Refuse(refusal, std::string(side) + "Outer " + Num(k) + " face " + Num(slots[k]) +
                                       " does not have split vertex " + Num(split->index) + " and " + side +
                                       "Vertex " + Num(sideVertex->index) + " as corners");
        // Two distinct corners of a triangle always share an edge: the one that starts at
        // whichever comes first counter-clockwise.
        edgeSlots[k] = static_cast<int8_t>(NextCorner(splitCorner) == sideCorner ? splitCorner : sideCorner);
    }
    if (outer[0]->neighbours[edgeSlots[0]] != outer[1] || outer[1]->neighbours[edgeSlots[1]] != outer[0])
        return Refuse(refusal, std::string(side) + "Outer faces " + Num(slots[0]) + " and " + Num(slots[1]) +
                                   " are not adjacent across the edge " + Num(split->index) + "-" +
                                   Num(sideVertex->index));
    return true;
}

// Which outer faces move: the first of the left pair and the second of the right pair
// border the new vertex after the split, the other two keep the split vertex.
bool OuterMovesFit(const VertexSplit& record, const MovedFaceSet& moved, const FittingSplit& found,
                   std::string* refusal) {
    // leftOuter 0 and rightOuter 1 border the new vertex after the split, so they must
    // move to it: a record that moves no face cannot close the faces around the new
    // vertex and would leave neighbours that disagree about their shared edge.
    if (record.movedFaceCount == 0)
        return Refuse(refusal, "moves no faces, so leftOuter 0 and rightOuter 1 cannot border the new vertex");
    struct Expectation { const char* name; int32_t slot; const Face* face; bool moves; };
    const Expectation expectations[4] = {{"leftOuter 0", record.leftOuter[0], found.outer[0], true},
                                         {"leftOuter 1", record.leftOuter[1], found.outer[1], false},
                                         {"rightOuter 0", record.rightOuter[0], found.outer[2], false},
                                         {"rightOuter 1", record.rightOuter[1], found.outer[3], true}};
    for (const Expectation& e : expectations) {
        if (moved.Contains(e.face) != e.moves)
            return Refuse(refusal, std::string(e.name) + " face " + Num(e.slot) +
                                       (e.moves ? " is not among the moved faces" : " is among the moved faces"));
    }
    return true;
}

// The moved faces must form the fan around the split vertex that the new vertex takes
// over: across every edge at the split vertex, a moved face borders a moved face, the
// boundary, or the one outer face the new faces will sit between.
bool MovedFacesFormFan(const VertexSplit& record, const MovedFaceSet& moved, const FittingSplit& found,
                       std::string* refusal) {
    const Face* leftMoved = found.outer[0];
    const Face* leftKept = found.outer[1];
    const Face* rightKept = found.outer[2];
    const Face* rightMoved = found.outer[3];
    const Vertex* split = found.split;
    for (size_t position = 0; position < moved.size(); ++position) {
        const Face* face = moved.at(position);
        const int corner = face->CornerOf(split);
        // The two edges at the split vertex's corner c: edge c runs c -> c+1, edge c+2
        // runs c+2 -> c. No face holds a vertex in two corners (the reader refuses such
        // faces and no split makes one), so these are all the edges that touch it.
        for (const int k : {corner, PreviousCorner(corner)}) {
            const Vertex* other = face->vertices[k == corner ? NextCorner(corner) : k];
            const Face* across = face->neighbours[k];
            if (across == nullptr || moved.Contains(across)) continue;
            if (face == leftMoved && other == found.leftVertex && across == leftKept) continue;
            if (face == rightMoved && other == found.rightVertex && across == rightKept) continue;
            return Refuse(refusal, "moved face " + Num(record.movedFaces[position]) + " borders face " +
                                       Num(across->index) + " across the edge " + Num(split->index) + "-" +
                                       Num(other->index) + ", which does not move with it");
        }
    }
    return true;
}

// Every moved face has its node for the split-vertex corner in the split vertex's face
// list (the apply moves those nodes): a linked node is in the list of its corner's
// vertex, so looking at the node is enough.
bool MovedFacesListed(const VertexSplit& record, const MovedFaceSet& moved, const Vertex* split,
                      std::string* refusal) {
    for (size_t position = 0; position < moved.size(); ++position) {
        const Face* face = moved.at(position);
        if (!face->cornerNodes[face->CornerOf(split)].linked())
            return Refuse(refusal, "moved face " + Num(record.movedFaces[position]) +
                                       " is missing from the face list of split vertex " + Num(split->index));
    }
    return true;
}

// The counts and corners are in range, the named vertices and faces present and the
// slots for the new ones free; the elements found go to `found`.
bool IndicesInRange(const MeshObject& object, const VertexSplit& r, const MovedFaceSet& moved, FittingSplit& found,
                    std::string* refusal) {
    if (r.movedFaceCount > kMaxMovedFaces)
        return Refuse(refusal, "moves " + Num(r.movedFaceCount) + " faces, more than " + Num(kMaxMovedFaces));
    if (r.movedFaces.size() != r.movedFaceCount)
        return Refuse(refusal, "moved-face count " + Num(r.movedFaceCount) + " does not match its " +
                                   Num(static_cast<int64_t>(r.movedFaces.size())) + " entries");
    if (!IsCornerRange(r.leftCorner)) return Refuse(refusal, "left corner " + Num(r.leftCorner) + " is not 0, 1 or 2");
    if (!IsCornerRange(r.rightCorner))
        return Refuse(refusal, "right corner " + Num(r.rightCorner) + " is not 0, 1 or 2");

    if (!FindVertex(object, "split vertex", r.splitVertex, found.split, refusal) ||
        !FindVertex(object, "leftVertex", r.leftVertex, found.leftVertex, refusal) ||
        !FindVertex(object, "rightVertex", r.rightVertex, found.rightVertex, refusal))
        return false;
    if (!FreeSlot(r.newVertex, object.vertexSlots(), object.vertexAt(r.newVertex) != nullptr, "new vertex", "vertex",
                  refusal) ||
        !FreeSlot(r.leftFace, object.faceSlots(), object.faceAt(r.leftFace) != nullptr, "left face", "face", refusal) ||
        !FreeSlot(r.rightFace, object.faceSlots(), object.faceAt(r.rightFace) != nullptr, "right face", "face",
                  refusal))
        return false;
    if (r.leftFace == r.rightFace) return Refuse(refusal, "left and right face share slot " + Num(r.leftFace));

    if (!FindFace(object, "leftOuter 0 face", r.leftOuter[0], found.outer[0], refusal) ||
        !FindFace(object, "leftOuter 1 face", r.leftOuter[1], found.outer[1], refusal) ||
        !FindFace(object, "rightOuter 0 face", r.rightOuter[0], found.outer[2], refusal) ||
        !FindFace(object, "rightOuter 1 face", r.rightOuter[1], found.outer[3], refusal))
        return false;
    for (size_t position = 0; position < moved.size(); ++position)
        if (moved.at(position) == nullptr)
            return RefuseMissingFace(object, "moved face", r.movedFaces[position], refusal);
    return true;
}

} // namespace

bool SplitFitsMesh(const MeshObject& object, const VertexSplit& r, std::string* refusal, FittingSplit* fitting) {
    FittingSplit found;
    // The moved faces are looked up once, for every check below; IndicesInRange refuses
    // a list whose length disagrees with its count, or that names a missing face.
    const MovedFaceSet moved(object, r.movedFaces);
    if (!IndicesInRange(object, r, moved, found, refusal)) return false;

    const Vertex* split = found.split;
    if (found.leftVertex == split) return Refuse(refusal, "leftVertex is split vertex " + Num(r.splitVertex));
    if (found.rightVertex == split) return Refuse(refusal, "rightVertex is split vertex " + Num(r.splitVertex));
    if (found.leftVertex == found.rightVertex)
        return Refuse(refusal, "leftVertex and rightVertex are both vertex " + Num(r.leftVertex));

    for (size_t position = 0; position < moved.size(); ++position) {
        if (moved.at(position)->CornerOf(split) < 0)
            return Refuse(refusal, "moved face " + Num(r.movedFaces[position]) + " does not have split vertex " +
                                       Num(r.splitVertex) + " as a corner");
    }
    if (moved.HasDuplicate()) {
        std::vector<int32_t> slots(r.movedFaces.begin(), r.movedFaces.end());
        std::sort(slots.begin(), slots.end());
        const auto twice = std::adjacent_find(slots.begin(), slots.end());
        return Refuse(refusal, "moved face " + Num(*twice) + " is listed twice");
    }

    const bool fits =
        OuterPairFits("left", r.leftOuter, &found.outer[0], split, found.leftVertex, &found.outerSlot[0], refusal) &&
        OuterPairFits("right", r.rightOuter, &found.outer[2], split, found.rightVertex, &found.outerSlot[2],
                      refusal) &&
        OuterMovesFit(r, moved, found, refusal) && MovedFacesFormFan(r, moved, found, refusal) &&
        MovedFacesListed(r, moved, split, refusal);
    if (fits && fitting != nullptr) *fitting = found;
    return fits;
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
    if (face.vertices[corner] != first || face.vertices[NextCorner(corner)] != second)
        return Refuse(refusal, name + " no longer has vertices " + Num(first->index) + " and " +
                                   Num(second->index) + " in corners " + Num(corner) + " and " +
                                   Num(NextCorner(corner)));
    if (face.neighbours[corner] != otherNew)
        return Refuse(refusal, name + " no longer borders face " + Num(otherNew->index) + " across corner " +
                                   Num(corner));
    const Face* outerA = face.neighbours[NextCorner(corner)];
    const Face* outerB = face.neighbours[PreviousCorner(corner)];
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
    Vertex* split = nullptr;
    Vertex* added = nullptr;
    Face* left = nullptr;
    Face* right = nullptr;
    if (!FindVertex(object, "split vertex", r.splitVertex, split, refusal) ||
        !FindVertex(object, "new vertex", r.newVertex, added, refusal) ||
        !FindFace(object, "left face", r.leftFace, left, refusal) ||
        !FindFace(object, "right face", r.rightFace, right, refusal))
        return false;
    if (split == added) return Refuse(refusal, "split vertex and new vertex share slot " + Num(r.splitVertex));
    if (left == right) return Refuse(refusal, "left and right face share slot " + Num(r.leftFace));
    return NewFaceFits("left", r.leftFace, *left, r.leftCorner, split, added, right, refusal) &&
           NewFaceFits("right", r.rightFace, *right, r.rightCorner, added, split, left, refusal);
}

} // namespace vistrel
