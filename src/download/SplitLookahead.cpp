#include "download/SplitLookahead.h"

#include "refine/SplitPrefetch.h"

namespace vistrel {

void SplitLookahead::RecordRead(const Scene& scene, uint64_t cursor, std::span<const uint8_t> following) {
    // The record just read was the first of those asked for, unless none was.
    if (reach_ > cursor && ahead_ > 0) {
        --ahead_;
    } else {
        reach_ = cursor;
        ahead_ = 0;
    }
    while (ahead_ < kAhead) {
        const FramedRecord record = FrameRecordAt(scene, following.subspan(reach_ - cursor));
        if (!record.whole()) break;
        PrefetchSplitElements(*record.object, record.payload, record.object->usesWideIndices());
        reach_ += record.size();
        ++ahead_;
    }
    const FramedRecord next = FrameRecordAt(scene, following);
    if (next.whole()) PrefetchFaceListLinks(*next.object, next.payload, next.object->usesWideIndices());
}

} // namespace vistrel
