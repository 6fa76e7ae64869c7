#pragma once
// Asks the memory system for the mesh elements of the split records a few places
// ahead of the one being applied (refine/SplitPrefetch.h). Each record's head is
// parsed once, as it comes into reach, not again for every record applied before it.

#include "download/SplitRecordFrame.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>

namespace vistrel {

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
