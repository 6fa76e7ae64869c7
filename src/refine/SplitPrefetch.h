#pragma once
// Hints to the memory system for a record that is about to be applied. A split reads
// and writes a dozen vertices and faces scattered over a large mesh, all named by the
// record's slot indices, and applying it mostly waits for them to arrive from memory;
// asking for them a few records ahead lets those waits overlap. Nothing here changes
// any state, only the record after the current one has its vertices and moved faces
// read (PrefetchFaceListLinks), and every index is range-checked before it is used.

#include "refine/SplitWire.h"
#include "scene/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace vistrel {

namespace split_prefetch_detail {

// The payload's layout (refine/SplitWire.h), as ints for the loops below.
constexpr int kVertexIndices = static_cast<int>(kSplitVertexIndices);
constexpr int kFixedIndices = static_cast<int>(kSplitFixedIndices);
constexpr int kMovedFacesAhead = 8;
constexpr int kNewVertexPosition = static_cast<int>(kSplitNewVertexPosition);
constexpr int kLeftFacePosition = static_cast<int>(kSplitLeftFacePosition);
constexpr int kRightFacePosition = static_cast<int>(kSplitRightFacePosition);
constexpr int kLeftOuterPosition = static_cast<int>(kSplitLeftOuterPosition);

// The slot indices of a payload whose size is not checked yet.
struct PayloadSlots {
    std::span<const uint8_t> payload;
    bool wide;

    size_t Width() const { return wide ? 4 : 2; }
    // Slot k, or -1 past the payload's end.
    int64_t operator()(int k) const {
        if (kSplitValueBytes + (static_cast<size_t>(k) + 1) * Width() > payload.size()) return -1;
        return PayloadSlotIndex(payload, static_cast<size_t>(k), wide);
    }
    int count() const {
        return payload.size() < kSplitValueBytes ? 0 : static_cast<int>((payload.size() - kSplitValueBytes) / Width());
    }
};

} // namespace split_prefetch_detail

// The vertices and faces the record names, present or not (new ones are written), from
// its payload.
inline void PrefetchSplitElements(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    const PayloadSlots slot{payload, wide};
    const int prefetched = std::min(slot.count(), kFixedIndices + kMovedFacesAhead);
    for (int k = 0; k < std::min(prefetched, kVertexIndices); ++k) object.vertices.Prefetch(slot(k));
    for (int k = kVertexIndices; k < prefetched; ++k) object.faces.Prefetch(slot(k));
    // The marks a split touches: the split and new vertices' (normal bookkeeping and
    // texture coordinates), the new faces' and that of leftOuter 0, whose group they take.
    if (prefetched < kFixedIndices) return;
    for (const int k : {0, kNewVertexPosition}) {
        object.vertices.PrefetchMark(slot(k));
        if (object.hasTexCoords != 0) object.vertices.PrefetchExtras(slot(k));
    }
    object.faces.PrefetchMark(slot(kLeftFacePosition));
    object.faces.PrefetchMark(slot(kRightFacePosition));
    object.faces.PrefetchMark(slot(kLeftOuterPosition));
}

// The record after that, for the list links a split writes to: the faces at the head of
// the split, left and right vertices' face lists, which the split links new nodes in
// front of, and the faces next to each moved face in the split vertex's list, which
// unlinking it writes to. Reads those vertices and faces, which PrefetchSplitElements
// asked for records earlier.
inline void PrefetchFaceListLinks(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    const PayloadSlots slot{payload, wide};
    const int indices = slot.count();
    if (indices < kFixedIndices) return;
    for (const int k : {0, 2, 3}) {
        const Vertex* vertex = object.vertexAt(slot(k));
        if (vertex != nullptr && vertex->faceList != nullptr) PrefetchLine(vertex->faceList);
    }
    const Vertex* split = object.vertexAt(slot(0));
    if (split == nullptr) return;
    for (int k = kFixedIndices; k < std::min(indices, kFixedIndices + kMovedFacesAhead); ++k) {
        const Face* face = object.faceAt(slot(k));
        const int corner = face != nullptr ? face->CornerOf(split) : -1;
        if (corner < 0) continue;
        const FaceNode& node = face->cornerNodes[corner];
        if (node.next != nullptr) PrefetchLine(node.next);
        if (node.prevLink != nullptr) PrefetchLine(node.prevLink);
    }
}

} // namespace vistrel
