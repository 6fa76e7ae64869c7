#pragma once
// Hints to the memory system for records that are about to be applied. A split touches
// a handful of vertices and faces scattered over a large mesh, and applying it mostly
// waits for them to arrive from memory; asking for the next records' elements while the
// current one is applied overlaps those waits. Nothing here changes any state, and every
// index is range-checked before it is used.

#include "scene/Mesh.h"

#include <cstdint>
#include <span>

namespace vistrel {

namespace split_prefetch_detail {

// The ten slot indices of a payload start after its 30 bytes of values.
constexpr size_t kIndicesOffset = 30;
constexpr int kVertexIndices = 4; // split, new, left, right
constexpr int kIndexCount = 10;

inline int64_t IndexAt(std::span<const uint8_t> payload, int k, bool wide) {
    const size_t width = wide ? 4 : 2;
    const size_t at = kIndicesOffset + static_cast<size_t>(k) * width;
    if (at + width > payload.size()) return -1;
    const uint8_t* p = payload.data() + at;
    return wide ? static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24)
                : static_cast<int64_t>(uint16_t(p[0] | p[1] << 8));
}

template <class Slots>
const void* EntryAt(const Slots& slots, int64_t slot) {
    return slot >= 0 && slot < static_cast<int64_t>(slots.size()) ? &slots[static_cast<size_t>(slot)] : nullptr;
}

} // namespace split_prefetch_detail

// First stage, a few records ahead: the slot-array entries the record's indices name.
inline void PrefetchSlotEntries(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    for (int k = 0; k < kIndexCount; ++k) {
        const int64_t slot = IndexAt(payload, k, wide);
        const void* entry = k < kVertexIndices ? EntryAt(object.vertices, slot) : EntryAt(object.faces, slot);
        if (entry != nullptr) __builtin_prefetch(entry);
    }
}

// Second stage, the next record: the present vertices and faces themselves (reads the
// entries the first stage asked for).
inline void PrefetchSlotTargets(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    for (int k = 0; k < kIndexCount; ++k) {
        const int64_t slot = IndexAt(payload, k, wide);
        const void* target = k < kVertexIndices ? static_cast<const void*>(object.vertexAt(slot))
                                                : static_cast<const void*>(object.faceAt(slot));
        if (target != nullptr) __builtin_prefetch(target);
    }
}

// Third stage, the record to be applied next: the first face-list nodes of its split,
// left and right vertices (reads the vertices the second stage asked for).
inline void PrefetchFaceListHeads(const MeshObject& object, std::span<const uint8_t> payload, bool wide) {
    using namespace split_prefetch_detail;
    for (int k = 0; k < kVertexIndices; ++k) {
        if (k == 1) continue; // the new vertex does not exist yet
        const Vertex* vertex = object.vertexAt(IndexAt(payload, k, wide));
        if (vertex != nullptr && vertex->faceList != nullptr) __builtin_prefetch(vertex->faceList);
    }
}

} // namespace vistrel
