#pragma once
// Whether the split record at a position of the stream is whole in the bytes received
// and names an existing object (its head and payload are in refine/SplitWire.h).

#include "refine/Refinement.h"
#include "scene/LittleEndian.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>

namespace vistrel {

// The record at the start of some bytes: its head, its object and its payload, when the
// record is whole there, names an existing object and moves at most kMaxMovedFaces
// faces; the object is null otherwise. The group index is not checked.
struct WholeRecord {
    SplitRecordHead head;
    const MeshObject* object = nullptr;
    std::span<const uint8_t> payload;
};

inline WholeRecord WholeRecordAt(const Scene& scene, std::span<const uint8_t> bytes) {
    if (bytes.size() < static_cast<size_t>(kSplitHeadBytes)) return {};
    const SplitRecordHead head = ReadSplitRecordHead(bytes.data());
    const MeshObject* object = scene.objectAt(head.objectIndex);
    if (object == nullptr || head.movedFaceCount > kMaxMovedFaces) return {};
    const uint64_t payloadSize = static_cast<uint64_t>(SplitPayloadSize(*object, head.movedFaceCount));
    if (bytes.size() - kSplitHeadBytes < payloadSize) return {};
    return {head, object, bytes.subspan(kSplitHeadBytes, payloadSize)};
}

} // namespace vistrel
