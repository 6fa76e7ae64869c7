#pragma once
// The one framing of a split record in the stream (its head and payload are in
// refine/SplitWire.h): where it ends, and whether it is whole in the bytes received,
// cut short by their end, or malformed in its head.

#include "refine/Refinement.h"
#include "scene/LittleEndian.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>

namespace vistrel {

enum class RecordFraming {
    Whole,             // head and payload are there
    Cut,               // the bytes end inside the head or the payload: more must arrive
    NoSuchObject,      // the head names an object outside the scene's table
    TooManyMovedFaces, // the head's moved-face count is above kMaxMovedFaces
};

// The record at the start of some bytes. The head is judged as soon as it is whole, so
// a malformed head is found without waiting for a payload whose size it cannot give.
// `object` and `payload` are set only for a whole record; the group index is not
// checked here (the refinement refuses it).
struct FramedRecord {
    RecordFraming framing = RecordFraming::Cut;
    SplitRecordHead head;
    const MeshObject* object = nullptr;
    std::span<const uint8_t> payload;

    bool whole() const { return framing == RecordFraming::Whole; }
    size_t size() const { return kSplitHeadBytes + payload.size(); } // of a whole record
};

inline FramedRecord FrameRecordAt(const Scene& scene, std::span<const uint8_t> bytes) {
    FramedRecord record;
    if (bytes.size() < static_cast<size_t>(kSplitHeadBytes)) return record;
    record.head = ReadSplitRecordHead(bytes.data());
    const MeshObject* object = scene.objectAt(record.head.objectIndex);
    if (object == nullptr) {
        record.framing = RecordFraming::NoSuchObject;
        return record;
    }
    if (record.head.movedFaceCount > kMaxMovedFaces) {
        record.framing = RecordFraming::TooManyMovedFaces;
        return record;
    }
    const uint64_t payloadSize = static_cast<uint64_t>(SplitPayloadSize(*object, record.head.movedFaceCount));
    if (bytes.size() - kSplitHeadBytes < payloadSize) return record;
    record.framing = RecordFraming::Whole;
    record.object = object;
    record.payload = bytes.subspan(kSplitHeadBytes, payloadSize);
    return record;
}

} // namespace vistrel
