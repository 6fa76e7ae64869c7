#pragma once
// The framing of a split record in the stream: its fixed head, and whether the record
// at a position is whole in the bytes received and names an existing object.

#include "refine/Refinement.h"
#include "scene/LittleEndian.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>

namespace vistrel {

// The fixed head of a split record: which object and group it refines, and how many
// faces it moves (the payload's size follows from that and the object).
struct SplitRecordHead {
    int32_t objectIndex = 0;
    int32_t groupIndex = 0;
    uint16_t movedFaceCount = 0;
};

// `bytes` holds at least kSplitHeadBytes. Inline: it runs several times for every record.
inline SplitRecordHead ReadSplitRecordHead(const uint8_t* bytes) {
    return {static_cast<int32_t>(ReadLittle32(bytes)), static_cast<int32_t>(ReadLittle32(bytes + 4)),
            ReadLittle16(bytes + 8)};
}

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
