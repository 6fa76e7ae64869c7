#include "download/SplitLookahead.h"

#include "refine/Refinement.h"
#include "refine/SplitPrefetch.h"

namespace vistrel {
namespace {

// The object and payload of the record at the start of `bytes`, when the record is whole
// there and names an existing object; the object is null otherwise.
struct WholeRecord {
    const MeshObject* object = nullptr;
    std::span<const uint8_t> payload;
};

WholeRecord WholeRecordAt(const Scene& scene, std::span<const uint8_t> bytes) {
    if (bytes.size() < static_cast<size_t>(kSplitHeadBytes)) return {};
    const SplitRecordHead head = ReadSplitRecordHead(bytes.data());
    const MeshObject* object = scene.objectAt(head.objectIndex);
    if (object == nullptr || head.movedFaceCount > kMaxMovedFaces) return {};
    const uint64_t payloadSize = static_cast<uint64_t>(SplitPayloadSize(*object, head.movedFaceCount));
    if (bytes.size() - kSplitHeadBytes < payloadSize) return {};
    return {object, bytes.subspan(kSplitHeadBytes, payloadSize)};
}

} // namespace

void SplitLookahead::RecordRead(const Scene& scene, uint64_t cursor, std::span<const uint8_t> following) {
    // The record just read was the first of those asked for, unless none was.
    if (reach_ > cursor && ahead_ > 0) {
        --ahead_;
    } else {
        reach_ = cursor;
        ahead_ = 0;
    }
    while (ahead_ < kAhead) {
        const WholeRecord record = WholeRecordAt(scene, following.subspan(reach_ - cursor));
        if (record.object == nullptr) break;
        PrefetchSplitElements(*record.object, record.payload, record.object->usesWideIndices());
        reach_ += kSplitHeadBytes + record.payload.size();
        ++ahead_;
    }
    const WholeRecord next = WholeRecordAt(scene, following);
    if (next.object != nullptr) PrefetchFaceListLinks(*next.object, next.payload, next.object->usesWideIndices());
}

} // namespace vistrel
