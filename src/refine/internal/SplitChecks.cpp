#include "refine/internal/SplitChecks.h"

#include "refine/internal/MovedFaceSet.h"
#include "refine/Refinement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vistrel {

bool RefuseSplit(Diagnostic* refusal, DiagnosticCode code, std::vector<std::string> arguments) {
    if (refusal != nullptr) {
        refusal->code = code;
        refusal->arguments = std::move(arguments);
    }
    return false;
}

namespace {

std::string Num(int64_t value) { return std::to_string(value); }

// Why a slot cannot serve as a present vertex or face, or receive a new one. The
// refusals are made only for a refused record (formatting them for every record would
// cost more than checking it) and kept out of line, so the lookups below stay small
// enough to inline.
[[gnu::cold, gnu::noinline]] bool RefuseMissingVertex(const MeshObject& object, const char* field, int32_t slot,
                                                      Diagnostic* refusal) {
    if (slot < 0 || slot >= object.vertexSlots())
        return RefuseSplit(refusal, DiagnosticCode::SplitVertexOutside, {field, Num(slot), Num(object.vertexSlots())});
    return RefuseSplit(refusal, DiagnosticCode::SplitSlotEmpty, {field, Num(slot)});
}

[[gnu::cold, gnu::noinline]] bool RefuseMissingFace(const MeshObject& object, const char* field, int32_t slot,
                                                    Diagnostic* refusal) {
    if (slot < 0 || slot >= object.faceSlots())
        return RefuseSplit(refusal, DiagnosticCode::SplitFaceOutside, {field, Num(slot), Num(object.faceSlots())});
    return RefuseSplit(refusal, DiagnosticCode::SplitSlotEmpty, {field, Num(slot)});
}

[[gnu::cold, gnu::noinline]] bool RefuseOccupiedSlot(int32_t slot, int32_t slotCount, const char* field,
                                                     DiagnosticCode outside, Diagnostic* refusal) {
    if (slot < 0 || slot >= slotCount) return RefuseSplit(refusal, outside, {field, Num(slot), Num(slotCount)});
    return RefuseSplit(refusal, DiagnosticCode::SplitSlotOccupied, {field, Num(slot)});
}

// The vertex or face in `slot` into `found`; false with the reason when there is none.
inline bool FindVertex(const MeshObject& object, const char* field, int32_t slot, Vertex*& found,
                       Diagnostic* refusal) {
    found = object.vertexAt(slot);
    return found != nullptr || RefuseMissingVertex(object, field, slot, refusal);
}

inline bool FindFace(const MeshObject& object, const char* field, int32_t slot, Face*& found, Diagnostic* refusal) {
    found = object.faceAt(slot);
    return found != nullptr || RefuseMissingFace(object, field, slot, refusal);
}

// True when `slot` is in range and empty, so a split can create an element there.
inline bool FreeSlot(int32_t slot, int32_t slotCount, bool present, const char* field, DiagnosticCode outside,
                     Diagnostic* refusal) {
    return (slot >= 0 && slot < slotCount && !present) || RefuseOccupiedSlot(slot, slotCount, field, outside, refusal);
}

bool IsCornerRange(int8_t corner) { return corner >= 0 && corner <= 2; }

// One outer pair (leftOuter or rightOuter): both faces have the split vertex and the
// side vertex as corners and are each other's neighbours across that edge, in the
// neighbour slots `edgeSlots` receives.
bool OuterPairFits(const char* side, const int32_t slots[2], Face* const outer[2], const Vertex* split,
                   const Vertex* sideVertex, int8_t edgeSlots[2], Diagnostic* refusal) {
    for (int k = 0; k < 2; ++k) {
        const int splitCorner = outer[k]->CornerOf(split);
        const int sideCorner = outer[k]->CornerOf(sideVertex);
        if (splitCorner < 0 || sideCorner < 0)
            return RefuseSplit(refusal, DiagnosticCode::SplitOuterLacksCorners,
                               {std::string(side) + "Outer[" + Num(k) + "]", Num(slots[k]), Num(split->index),
                                std::string(side) + "Vertex", Num(sideVertex->index)});
        // Two distinct corners of a triangle always share an edge: the one that starts at
        // whichever comes first counter-clockwise.
        edgeSlots[k] = static_cast<int8_t>(NextCorner(splitCorner) == sideCorner ? splitCorner : sideCorner);
    }
    if (outer[0]->neighbours[edgeSlots[0]] != outer[1] || outer[1]->neighbours[edgeSlots[1]] != outer[0])
        return RefuseSplit(refusal, DiagnosticCode::SplitOuterNotAdjacent,
                           {std::string(side) + "Outer", Num(slots[0]), Num(slots[1]), Num(split->index),
                            Num(sideVertex->index)});
    return true;
}

// Which outer faces move: the first of the left pair and the second of the right pair
// border the new vertex after the split, the other two keep the split vertex.
bool OuterMovesFit(const VertexSplit& record, const MovedFaceSet& moved, const FittingSplit& found,
                   Diagnostic* refusal) {
    // leftOuter 0 and rightOuter 1 border the new vertex after the split, so they must
    // move to it: a record that moves no face cannot close the faces around the new
    // vertex and would leave neighbours that disagree about their shared edge.
    if (record.movedFaceCount == 0)
        return RefuseSplit(refusal, DiagnosticCode::SplitMovesNoFaces);
    struct Expectation { const char* name; int32_t slot; const Face* face; bool moves; };
    const Expectation expectations[4] = {{"leftOuter[0]", record.leftOuter[0], found.outer[0], true},
                                         {"leftOuter[1]", record.leftOuter[1], found.outer[1], false},
                                         {"rightOuter[0]", record.rightOuter[0], found.outer[2], false},
                                         {"rightOuter[1]", record.rightOuter[1], found.outer[3], true}};
    for (const Expectation& e : expectations) {
        if (moved.Contains(e.face) != e.moves)
            return RefuseSplit(refusal, e.moves ? DiagnosticCode::SplitOuterNotMoved : DiagnosticCode::SplitOuterMoved,
                               {e.name, Num(e.slot)});
    }
    return true;
}

// The moved faces must form the fan around the split vertex that the new vertex takes
// over: across every edge at the split vertex, a moved face borders a moved face, the
// boundary, or the one outer face the new faces will sit between.
bool MovedFacesFormFan(const VertexSplit& record, const MovedFaceSet& moved, const FittingSplit& found,
                       Diagnostic* refusal) {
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
            return RefuseSplit(refusal, DiagnosticCode::SplitMovedNotFan,
                               {Num(record.movedFaces[position]), Num(across->index), Num(split->index),
                                Num(other->index)});
        }
    }
    return true;
}

// Every moved face has its node for the split-vertex corner in the split vertex's face
// list (the apply moves those nodes): a linked node is in the list of its corner's
// vertex, so looking at the node is enough.
bool MovedFacesListed(const VertexSplit& record, const MovedFaceSet& moved, const Vertex* split,
                      Diagnostic* refusal) {
    for (size_t position = 0; position < moved.size(); ++position) {
        const Face* face = moved.at(position);
        if (!face->cornerNodes[face->CornerOf(split)].linked())
            return RefuseSplit(refusal, DiagnosticCode::SplitMovedNotListed,
                               {Num(record.movedFaces[position]), Num(split->index)});
    }
    return true;
}

// The counts and corners are in range, the named vertices and faces present and the
// slots for the new ones free; the elements found go to `found`.
[[gnu::cold, gnu::noinline]] bool RefuseCorner(const VertexSplit& r, Diagnostic* refusal) {
    return IsCornerRange(r.leftCorner)
               ? RefuseSplit(refusal, DiagnosticCode::SplitCornerOutside, {"rightCorner", Num(r.rightCorner)})
               : RefuseSplit(refusal, DiagnosticCode::SplitCornerOutside, {"leftCorner", Num(r.leftCorner)});
}

bool IndicesInRange(const MeshObject& object, const VertexSplit& r, const MovedFaceSet& moved, FittingSplit& found,
                    Diagnostic* refusal) {
    if (r.movedFaceCount > kMaxMovedFaces)
        return RefuseSplit(refusal, DiagnosticCode::SplitMovesTooMany, {Num(r.movedFaceCount), Num(kMaxMovedFaces)});
    if (r.movedFaces.size() != r.movedFaceCount)
        return RefuseSplit(refusal, DiagnosticCode::SplitMovedCountMismatch,
                           {Num(r.movedFaceCount), Num(static_cast<int64_t>(r.movedFaces.size()))});
    if (!IsCornerRange(r.leftCorner) || !IsCornerRange(r.rightCorner)) return RefuseCorner(r, refusal);

    if (!FindVertex(object, "splitVertex", r.splitVertex, found.split, refusal) ||
        !FindVertex(object, "leftVertex", r.leftVertex, found.leftVertex, refusal) ||
        !FindVertex(object, "rightVertex", r.rightVertex, found.rightVertex, refusal))
        return false;
    if (!FreeSlot(r.newVertex, object.vertexSlots(), object.vertexAt(r.newVertex) != nullptr, "newVertex",
                  DiagnosticCode::SplitVertexOutside, refusal) ||
        !FreeSlot(r.leftFace, object.faceSlots(), object.faceAt(r.leftFace) != nullptr, "leftFace",
                  DiagnosticCode::SplitFaceOutside, refusal) ||
        !FreeSlot(r.rightFace, object.faceSlots(), object.faceAt(r.rightFace) != nullptr, "rightFace",
                  DiagnosticCode::SplitFaceOutside, refusal))
        return false;
    if (r.leftFace == r.rightFace) return RefuseSplit(refusal, DiagnosticCode::SplitNewFacesShareSlot, {Num(r.leftFace)});

    if (!FindFace(object, "leftOuter[0]", r.leftOuter[0], found.outer[0], refusal) ||
        !FindFace(object, "leftOuter[1]", r.leftOuter[1], found.outer[1], refusal) ||
        !FindFace(object, "rightOuter[0]", r.rightOuter[0], found.outer[2], refusal) ||
        !FindFace(object, "rightOuter[1]", r.rightOuter[1], found.outer[3], refusal))
        return false;
    for (size_t position = 0; position < moved.size(); ++position)
        if (moved.at(position) == nullptr)
            return RefuseMissingFace(object, "movedFaces", r.movedFaces[position], refusal);
    return true;
}

} // namespace

bool SplitFitsMesh(const MeshObject& object, const VertexSplit& r, Diagnostic* refusal, FittingSplit* fitting) {
    FittingSplit found;
    // The moved faces are looked up once, for every check below; IndicesInRange refuses
    // a list whose length disagrees with its count, or that names a missing face.
    const MovedFaceSet moved(object, r.movedFaces);
    if (!IndicesInRange(object, r, moved, found, refusal)) return false;

    const Vertex* split = found.split;
    if (found.leftVertex == split)
        return RefuseSplit(refusal, DiagnosticCode::SplitSideIsSplitVertex, {"leftVertex", Num(r.splitVertex)});
    if (found.rightVertex == split)
        return RefuseSplit(refusal, DiagnosticCode::SplitSideIsSplitVertex, {"rightVertex", Num(r.splitVertex)});
    if (found.leftVertex == found.rightVertex)
        return RefuseSplit(refusal, DiagnosticCode::SplitSidesAlike, {Num(r.leftVertex)});

    for (size_t position = 0; position < moved.size(); ++position) {
        if (moved.at(position)->CornerOf(split) < 0)
            return RefuseSplit(refusal, DiagnosticCode::SplitMovedLacksVertex,
                               {Num(r.movedFaces[position]), Num(r.splitVertex)});
    }
    if (moved.HasDuplicate()) {
        std::vector<int32_t> slots(r.movedFaces.begin(), r.movedFaces.end());
        std::sort(slots.begin(), slots.end());
        const auto twice = std::adjacent_find(slots.begin(), slots.end());
        return RefuseSplit(refusal, DiagnosticCode::SplitMovedTwice, {Num(*twice)});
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

bool SplitMaterialsExist(const VertexSplit& r, int32_t materialCount, Diagnostic* refusal) {
    if (r.leftMaterial >= materialCount)
        return RefuseSplit(refusal, DiagnosticCode::SplitMaterialOutside,
                           {"leftMaterial", Num(r.leftMaterial), Num(materialCount)});
    if (r.rightMaterial >= materialCount)
        return RefuseSplit(refusal, DiagnosticCode::SplitMaterialOutside,
                           {"rightMaterial", Num(r.rightMaterial), Num(materialCount)});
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
bool NewFaceFits(const char* field, int32_t slot, const Face& face, int corner, const Vertex* first,
                 const Vertex* second, const Face* otherNew, Diagnostic* refusal) {
    if (face.vertices[corner] != first || face.vertices[NextCorner(corner)] != second)
        return RefuseSplit(refusal, DiagnosticCode::UndoCornersChanged,
                           {field, Num(slot), Num(first->index), Num(second->index), Num(corner),
                            Num(NextCorner(corner))});
    if (face.neighbours[corner] != otherNew)
        return RefuseSplit(refusal, DiagnosticCode::UndoPartnerLost,
                           {field, Num(slot), Num(otherNew->index), Num(corner)});
    const Face* outerA = face.neighbours[NextCorner(corner)];
    const Face* outerB = face.neighbours[PreviousCorner(corner)];
    if (outerA == nullptr || outerB == nullptr)
        return RefuseSplit(refusal, DiagnosticCode::UndoOuterLost, {field, Num(slot)});
    if (outerA == outerB || outerA == &face || outerB == &face || outerA == otherNew || outerB == otherNew)
        return RefuseSplit(refusal, DiagnosticCode::UndoOuterNotDistinct, {field, Num(slot)});
    if (CountSlotsHolding(*outerA, &face) != 1 || CountSlotsHolding(*outerB, &face) != 1)
        return RefuseSplit(refusal, DiagnosticCode::UndoOuterNotHeldOnce, {field, Num(slot)});
    return true;
}

} // namespace

bool UndoFitsMesh(const MeshObject& object, const VertexSplit& r, Diagnostic* refusal) {
    if (!IsCornerRange(r.leftCorner) || !IsCornerRange(r.rightCorner)) return RefuseCorner(r, refusal);
    Vertex* split = nullptr;
    Vertex* added = nullptr;
    Face* left = nullptr;
    Face* right = nullptr;
    if (!FindVertex(object, "splitVertex", r.splitVertex, split, refusal) ||
        !FindVertex(object, "newVertex", r.newVertex, added, refusal) ||
        !FindFace(object, "leftFace", r.leftFace, left, refusal) ||
        !FindFace(object, "rightFace", r.rightFace, right, refusal))
        return false;
    if (split == added) return RefuseSplit(refusal, DiagnosticCode::SplitNewVertexIsSplit, {Num(r.splitVertex)});
    if (left == right) return RefuseSplit(refusal, DiagnosticCode::SplitNewFacesShareSlot, {Num(r.leftFace)});
    return NewFaceFits("leftFace", r.leftFace, *left, r.leftCorner, split, added, right, refusal) &&
           NewFaceFits("rightFace", r.rightFace, *right, r.rightCorner, added, split, left, refusal);
}

} // namespace vistrel
