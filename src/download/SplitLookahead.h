#pragma once
// Asks the memory system for the mesh elements of the split records a few places
// ahead of the one being applied (refine/SplitPrefetch.h). Each record's head is
// parsed once, as it comes into reach, not again for every record applied before it.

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

// `bytes` holds at least kSplitHeadBytes. Inline: it runs twice for every record.
inline SplitRecordHead ReadSplitRecordHead(const uint8_t* bytes) {
    return {static_cast<int32_t>(ReadLittle32(bytes)), static_cast<int32_t>(ReadLittle32(bytes + 4)),
            ReadLittle16(bytes + 8)};
}

class SplitLookahead {
public:
    // Called once a record has been read, before it is applied: `cursor` is the stream
    // position just after it and `following` the bytes received from there on. The
    // records already whole in `following` get their elements asked for up to three
    // ahead, and the next one the face-list links its split writes to.
    void RecordRead(const Scene& scene, uint64_t cursor, std::span<const uint8_t> following);

private:
    static constexpr int kAhead = 3; // two to six measured about the same

    uint64_t reach_ = 0; // stream position just past the last record whose elements were asked for
    int ahead_ = 0;      // whole records between the cursor and reach_
};

} // namespace vistrel
