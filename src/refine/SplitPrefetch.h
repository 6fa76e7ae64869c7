#pragma once
// Hints to the memory system for a record that is about to be applied. A split reads
// and writes a dozen vertices and faces scattered over a large mesh, all named by the
// record's slot indices, and applying it mostly waits for them to arrive from memory;
// asking for them a few records ahead lets those waits overlap. Nothing here changes
// any state, only the record after the current one has its vertices and moved faces
// read (PrefetchFaceListLinks), and every index is range-checked before it is used.

#include "scene/LittleEndian.h"
#include "scene/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace vistrel {

namespace split_prefetch_detail {

// The slot indices of a payload start after its 30 bytes of values: split, new, left and
// right vertex, left and right face, the four outer faces, then the moved faces.
constexpr size_t kIndicesOffset = 30;
constexpr int kVertexIndices = 4;
constexpr int kFixedIndices = 10;
constexpr int kMovedFacesAhead = 8;

inline int64_t IndexAt(std::span<const uint8_t> payload, int k, bool wide) {
    const size_t width = wide ? 4 : 2;
    const size_t at = kIndicesOffset + static_cast<size_t>(k) * width;
    if (at + width > payload.size()) return -1;
    const uint8_t* p = payload.data() + at;
    return wide ? static_cast<int32_t>(ReadLittle32(p)) : static_cast<int64_t>(ReadLittle16(p));
}

} // namespace split_prefetch_detail

// The vertices and faces the record names, present or not (new ones are written).
inline void PrefetchSplitElements(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    const size_t width = wide ? 4 : 2;
    const int indices = payload.size() < kIndicesOffset ? 0 : static_cast<int>((payload.size() - kIndicesOffset) / width);
    const int prefetched = std::min(indices, kFixedIndices + kMovedFacesAhead);
    for (int k = 0; k < std::min(prefetched, kVertexIndices); ++k) object.vertices.Prefetch(IndexAt(payload, k, wide));
    for (int k = kVertexIndices; k < prefetched; ++k) object.faces.Prefetch(IndexAt(payload, k, wide));
}

// The same for a record already decoded.
inline void PrefetchSplitElements(const MeshObject& object, const VertexSplit& record) {
    using namespace split_prefetch_detail;
    for (const int32_t slot : {record.splitVertex, record.newVertex, record.leftVertex, record.rightVertex})
        object.vertices.Prefetch(slot);
    for (const int32_t slot : {record.leftFace, record.rightFace, record.leftOuter[0], record.leftOuter[1],
                               record.rightOuter[0], record.rightOuter[1]})
        object.faces.Prefetch(slot);
    const size_t moved = std::min<size_t>(record.movedFaces.size(), kMovedFacesAhead);
    for (size_t k = 0; k < moved; ++k) object.faces.Prefetch(record.movedFaces[k]);
}

// The record after that, for the list links a split writes to: the faces at the head of
// the split, left and right vertices' face lists, which the split links new nodes in
// front of, and the faces next to each moved face in the split vertex's list, which
// unlinking it writes to. Reads those vertices and faces, which PrefetchSplitElements
// asked for records earlier.
inline void PrefetchFaceListLinks(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    for (const int k : {0, 2, 3}) {
        const Vertex* vertex = object.vertexAt(IndexAt(payload, k, wide));
        if (vertex != nullptr && vertex->faceList != nullptr) PrefetchLine(vertex->faceList);
    }
    const Vertex* split = object.vertexAt(IndexAt(payload, 0, wide));
    if (split == nullptr) return;
    for (int k = kFixedIndices; k < kFixedIndices + kMovedFacesAhead; ++k) {
        const int64_t slot = IndexAt(payload, k, wide);
        if (slot < 0) break;
        const Face* face = object.faceAt(slot);
        const int corner = face != nullptr ? face->CornerOf(split) : -1;
        if (corner < 0) continue;
        const FaceNode& node = face->cornerNodes[corner];
        if (node.next != nullptr) PrefetchLine(node.next);
        if (node.prevLink != nullptr) PrefetchLine(node.prevLink);
    }
}

// The same for a record already decoded.
inline void PrefetchFaceListLinks(const MeshObject& object, const VertexSplit& record) {
    using namespace split_prefetch_detail;
    for (const int32_t slot : {record.splitVertex, record.leftVertex, record.rightVertex}) {
        const Vertex* vertex = object.vertexAt(slot);
        if (vertex != nullptr && vertex->faceList != nullptr) PrefetchLine(vertex->faceList);
    }
    const Vertex* split = object.vertexAt(record.splitVertex);
    if (split == nullptr) return;
    const size_t moved = std::min<size_t>(record.movedFaces.size(), kMovedFacesAhead);
    for (size_t k = 0; k < moved; ++k) {
        const Face* face = object.faceAt(record.movedFaces[k]);
        const int corner = face != nullptr ? face->CornerOf(split) : -1;
        if (corner < 0) continue;
        const FaceNode& node = face->cornerNodes[corner];
        if (node.next != nullptr) PrefetchLine(node.next);
        if (node.prevLink != nullptr) PrefetchLine(node.prevLink);
    }
}

} // namespace vistrel
