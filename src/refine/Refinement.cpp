// Vertex splits and their undo. Each operation runs its checks (SplitChecks.h) first
// and only then changes the mesh, so a refused record leaves everything as it was.

#include "refine/Refinement.h"

#include "refine/NormalRefresh.h"
#include "refine/internal/RefinementSteps.h"
#include "refine/internal/SplitApplication.h"
#include "refine/internal/SplitChecks.h"
#include "refine/internal/SplitFootprint.h"
#include "refine/SplitWire.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

// Runs `change`, a change to the elements of `record` (its apply or its undo), and in
// builds with assertions checks that it wrote nothing outside the elements the record
// names (refine/internal/SplitFootprint.h); a change that did ends the program there,
// saying what it changed. The check allocates: without memory for it, the change runs
// unchecked rather than fail where the refinement promises it cannot.
template <class Change>
void CheckedSplitChange(MeshObject& object, const VertexSplit& record, Change&& change) {
#ifdef NDEBUG
    (void)object;
    (void)record;
    change();
#else
    std::optional<SplitFootprint> footprint;
    try {
        footprint.emplace(object, record);
    } catch (const std::bad_alloc&) {
    }
    change();
    if (!footprint) return;
    std::string stray;
    try {
        stray = footprint->ChangesOutside(object);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (stray.empty()) return;
    std::fprintf(stderr, "a split of vertex %d changed an element it does not name: %s\n", record.splitVertex,
                 stray.c_str());
    std::abort();
#endif
}

void ApplyCheckedSplit(MeshObject& object, const VertexSplit& record, const FittingSplit& found) {
    CheckedSplitChange(object, record, [&] { ApplySplitToElements(object, record, found); });
}

SplitGroup* GroupAt(MeshObject& object, int32_t groupIndex) {
    if (groupIndex < 0 || groupIndex >= object.groupCount()) return nullptr;
    return &object.groups[static_cast<size_t>(groupIndex)];
}

// Step 9 of a split: the nodes of the moved faces leave the split vertex's list and
// are pushed, in moved-face order, at the head of the new vertex's list, and each
// moved face's split-vertex corner becomes the new vertex. SplitFitsMesh checked that
// each moved face's node for that corner is in the split vertex's list.
void MoveFacesToNewVertex(MeshObject& object, const VertexSplit& r, const Vertex& split, Vertex& added) {
    for (const int32_t slot : r.movedFaces) {
        Face* const face = object.faceAt(slot);
        const int corner = face->CornerOf(&split);
        FaceNode& node = face->cornerNodes[corner];
        UnlinkNode(node);
        face->vertices[corner] = &added;
        added.PushNode(node);
    }
}

// The outer neighbour that held `removed` now holds `other` instead. UndoFitsMesh
// checked that it holds `removed` in exactly one slot; a face that did not would be
// left as it is rather than written outside its neighbours.
void Reconnect(Face& face, const Face* removed, Face* other) {
    const int slot = face.NeighbourSlotOf(removed);
    if (slot >= 0) face.neighbours[slot] = other;
}

// The anchor of the left face's group must stay on a present face.
void KeepAnchorOnPresentFace(MeshObject& object, const VertexSplit& r) {
    const uint16_t leftGroup = object.faceMark(*object.faceAt(r.leftFace)).group;
    if (leftGroup < object.groups.size()) {
        SplitGroup& owner = object.groups[leftGroup];
        if (owner.anchorFace == r.leftFace || owner.anchorFace == r.rightFace) owner.anchorFace = r.leftOuter[0];
    }
}

// Undoes a record that UndoFitsMesh accepted.
void UndoFittingSplit(MeshObject& object, SplitGroup& group, const VertexSplit& r) {
    KeepAnchorOnPresentFace(object, r);
    CheckedSplitChange(object, r, [&] { UndoSplitOnElements(object, r); });
    MarkNormalsStale(object, *object.vertexAt(r.splitVertex));

    object.activeFaces -= 2;
    object.activeVertices -= 1;
    group.faceCount -= 2;
    group.vertexCount -= 1;
    group.currentSplit = r.prev;
    group.appliedIndex -= 1;
    object.appliedSplits -= 1;
}

} // namespace

// Room in the list of vertices with stale normals for `count` more, growing it as a
// vector would, so that marking them allocates nothing.
void ReserveStaleNormalRoom(MeshObject& object, size_t count) {
    std::vector<int32_t>& stale = object.staleNormalVertices;
    if (stale.capacity() - stale.size() < count) stale.reserve(std::max(2 * stale.capacity(), stale.size() + count));
}

namespace {

// Allocates what applying the record will take: the storage of its new vertex and
// faces, and room to mark two vertices' normals stale. Throws std::bad_alloc with the
// mesh unchanged when memory runs out, so the apply itself never fails halfway.
void ReserveForSplit(MeshObject& object, const VertexSplit& r) {
    object.vertices.EnsureStorage(static_cast<size_t>(r.newVertex));
    object.faces.EnsureStorage(static_cast<size_t>(r.leftFace));
    object.faces.EnsureStorage(static_cast<size_t>(r.rightFace));
    ReserveStaleNormalRoom(object, 2);
}

} // namespace

void ApplySplitToElements(MeshObject& object, const VertexSplit& r, const FittingSplit& found) {
    Vertex* const split = found.split;
    Vertex* const leftVertex = found.leftVertex;
    Vertex* const rightVertex = found.rightVertex;
    Face* const leftOuter0 = found.outer[0];
    Face* const leftOuter1 = found.outer[1];
    Face* const rightOuter0 = found.outer[2];
    Face* const rightOuter1 = found.outer[3];

    // The new vertex and the split vertex move apart by delta each.
    Vertex& added = object.vertices.Create(static_cast<size_t>(r.newVertex));
    added.index = r.newVertex;
    added.position = split->position + r.delta;
    split->position -= r.delta;
    if (object.hasTexCoords != 0) {
        float* const splitTexCoord = object.texCoordOf(*split);
        float* const addedTexCoord = object.texCoordOf(added);
        for (int k = 0; k < 2; ++k) {
            addedTexCoord[k] = splitTexCoord[k] + r.deltaTexCoord[k];
            splitTexCoord[k] -= r.deltaTexCoord[k];
        }
    }

    Face& left = object.faces.Create(static_cast<size_t>(r.leftFace));
    Face& right = object.faces.Create(static_cast<size_t>(r.rightFace));
    left.index = r.leftFace;
    right.index = r.rightFace;

    const int c = r.leftCorner;
    const int d = r.rightCorner;
    left.vertices[c] = split;
    left.vertices[NextCorner(c)] = &added;
    left.vertices[PreviousCorner(c)] = leftVertex;
    right.vertices[d] = &added;
    right.vertices[NextCorner(d)] = split;
    right.vertices[PreviousCorner(d)] = rightVertex;

    left.neighbours[c] = &right;
    left.neighbours[NextCorner(c)] = leftOuter0;
    left.neighbours[PreviousCorner(c)] = leftOuter1;
    right.neighbours[d] = &left;
    right.neighbours[NextCorner(d)] = rightOuter0;
    right.neighbours[PreviousCorner(d)] = rightOuter1;

    FaceSlotMark& leftMark = object.faces.mark(static_cast<size_t>(r.leftFace));
    FaceSlotMark& rightMark = object.faces.mark(static_cast<size_t>(r.rightFace));
    leftMark.material = r.leftMaterial;
    rightMark.material = r.rightMaterial;
    leftMark.group = rightMark.group = object.faceMark(*leftOuter0).group;

    // Each outer pair was adjacent across the opened edge; now both sides see the new face.
    leftOuter0->neighbours[found.outerSlot[0]] = &left;
    leftOuter1->neighbours[found.outerSlot[1]] = &left;
    rightOuter0->neighbours[found.outerSlot[2]] = &right;
    rightOuter1->neighbours[found.outerSlot[3]] = &right;

    MoveFacesToNewVertex(object, r, *split, added);

    // Each new face's node for a corner joins the list of the vertex in that corner.
    leftVertex->PushNode(left.cornerNodes[PreviousCorner(c)]);
    rightVertex->PushNode(right.cornerNodes[PreviousCorner(d)]);
    split->PushNode(left.cornerNodes[c]);
    added.PushNode(left.cornerNodes[NextCorner(c)]);
    split->PushNode(right.cornerNodes[NextCorner(d)]);
    added.PushNode(right.cornerNodes[d]);
}

uint8_t MarkSplitVerticesStale(MeshObject& object, const VertexSplit& r) {
    const bool split = SetNormalsStaleMark(object, *object.vertexAt(r.splitVertex));
    const bool added = SetNormalsStaleMark(object, *object.vertexAt(r.newVertex));
    return static_cast<uint8_t>((split ? 1 : 0) | (added ? 2 : 0));
}

void CountAppliedSplit(MeshObject& object, SplitGroup& group, VertexSplit& r, uint8_t newlyStale) {
    group.currentSplit = &r;
    group.appliedIndex += 1;
    object.appliedSplits += 1;
    if ((newlyStale & 1) != 0) ListStaleNormals(object, r.splitVertex);
    if ((newlyStale & 2) != 0) ListStaleNormals(object, r.newVertex);
    object.activeFaces += 2;
    object.activeVertices += 1;
    group.faceCount += 2;
    group.vertexCount += 1;
}

void UndoSplitOnElements(MeshObject& object, const VertexSplit& r) {
    Vertex* const split = object.vertexAt(r.splitVertex);
    const Vertex* const added = object.vertexAt(r.newVertex);
    Face* const left = object.faceAt(r.leftFace);
    Face* const right = object.faceAt(r.rightFace);

    // The midpoint, not split + delta: it is where the collapse put the vertex.
    split->position = (split->position + added->position) / 2.0f;
    if (object.hasTexCoords != 0) {
        float* const splitTexCoord = object.texCoordOf(*split);
        const float* const addedTexCoord = object.texCoordOf(*added);
        for (int k = 0; k < 2; ++k) splitTexCoord[k] = (addedTexCoord[k] + splitTexCoord[k]) * 0.5f;
    }

    const int c = r.leftCorner;
    const int d = r.rightCorner;
    Face* const leftA = left->neighbours[NextCorner(c)];
    Face* const leftB = left->neighbours[PreviousCorner(c)];
    Reconnect(*leftA, left, leftB);
    Reconnect(*leftB, left, leftA);
    Face* const rightA = right->neighbours[NextCorner(d)];
    Face* const rightB = right->neighbours[PreviousCorner(d)];
    Reconnect(*rightA, right, rightB);
    Reconnect(*rightB, right, rightA);

    RemoveFace(object, r.leftFace);
    RemoveFace(object, r.rightFace);
    MergeVertex(object, r.splitVertex, r.newVertex);
}

VertexSplit* LinkSplitIntoGroup(SplitGroup& group, VertexSplit& record) {
    // Linked after the current record; while streaming that is the end of the chain.
    VertexSplit* const previous = group.currentSplit;
    if (previous == nullptr) group.firstSplit = &record;
    group.currentSplit = &record;
    group.splitCount += 1;
    return previous;
}

void LinkSplitToPrevious(VertexSplit& record, VertexSplit* previous) {
    record.prev = previous;
    if (previous != nullptr) previous->next = &record;
}

int64_t SplitPayloadSize(const MeshObject& object, uint16_t movedFaceCount) {
    return SplitPayloadBytes(movedFaceCount, object.usesWideIndices());
}

bool ReceiveSplit(Scene& scene, int32_t objectIndex, int32_t groupIndex, uint16_t movedFaceCount,
                  std::span<const uint8_t> payload, Diagnostic* refusal) {
    MeshObject* const object = scene.objectAt(objectIndex);
    if (object == nullptr)
        return RefuseSplit(refusal, DiagnosticCode::SplitObjectOutside,
                           {std::to_string(objectIndex), std::to_string(scene.objectCount())});
    SplitGroup* const group = GroupAt(*object, groupIndex);
    if (group == nullptr)
        return RefuseSplit(refusal, DiagnosticCode::SplitGroupOutside,
                           {std::to_string(groupIndex), std::to_string(object->groupCount()),
                            std::to_string(objectIndex)});
    if (movedFaceCount > kMaxMovedFaces)
        return RefuseSplit(refusal, DiagnosticCode::SplitMovesTooMany,
                           {std::to_string(movedFaceCount), std::to_string(kMaxMovedFaces)});
    const int64_t expected = SplitPayloadSize(*object, movedFaceCount);
    if (static_cast<int64_t>(payload.size()) != expected)
        return RefuseSplit(refusal,
                           object->usesWideIndices() ? DiagnosticCode::SplitPayloadWide
                                                     : DiagnosticCode::SplitPayloadNarrow,
                           {std::to_string(payload.size()), std::to_string(movedFaceCount), std::to_string(expected)});

    // Decoded where it will be kept, so a million records are not each copied once more;
    // a refused one is taken off again, and so is one that memory runs out for.
    VertexSplit& record = group->records.AppendFresh();
    FittingSplit found;
    try {
        DecodeSplitPayload(payload, movedFaceCount, object->usesWideIndices(), record);
        if (!SplitMaterialsExist(record, scene.materialCount(), refusal) ||
            !SplitFitsMesh(*object, record, refusal, &found)) {
            group->records.PopBack();
            return false;
        }
        ReserveForSplit(*object, record);
    } catch (const std::bad_alloc&) {
        group->records.PopBack();
        throw;
    }

    record.next = nullptr;
    LinkSplitToPrevious(record, LinkSplitIntoGroup(*group, record));
    ApplyCheckedSplit(*object, record, found); // checked above; it is the group's next record
    CountAppliedSplit(*object, *group, record, MarkSplitVerticesStale(*object, record));
    return true;
}

bool TryApplyNextSplit(MeshObject& object, int32_t groupIndex, Diagnostic* refusal) {
    SplitGroup* const group = GroupAt(object, groupIndex);
    if (group == nullptr) return false;
    VertexSplit* const next = group->currentSplit != nullptr ? group->currentSplit->next : group->firstSplit;
    if (next == nullptr) return false;
    FittingSplit found;
    if (!SplitFitsMesh(object, *next, refusal, &found)) return false;
    ReserveForSplit(object, *next);
    ApplyCheckedSplit(object, *next, found);
    CountAppliedSplit(object, *group, *next, MarkSplitVerticesStale(object, *next));
    return true;
}

bool TryUndoSplit(MeshObject& object, int32_t groupIndex, Diagnostic* refusal) {
    SplitGroup* const group = GroupAt(object, groupIndex);
    if (group == nullptr || group->currentSplit == nullptr) return false;
    if (!UndoFitsMesh(object, *group->currentSplit, refusal)) return false;
    ReserveStaleNormalRoom(object, 1);
    UndoFittingSplit(object, *group, *group->currentSplit);
    return true;
}

bool ApplyNextSplit(MeshObject& object, int32_t groupIndex) { return TryApplyNextSplit(object, groupIndex, nullptr); }

bool UndoSplit(MeshObject& object, int32_t groupIndex) { return TryUndoSplit(object, groupIndex, nullptr); }

} // namespace vistrel
