#pragma once
// The text `vistrel info` prints about a streamed scene.

#include "control/VistrelCtrl.h"

#include <string>
#include <vector>

namespace vistrel::app {

// What was announced when the base scene arrived (the totals are replaced by the
// numbers received once the download stops) and what was seen while streaming.
struct StreamObservation {
    bool staticDownloadEnd = false;
    bool downloadEnd = false;
    int32_t announcedTotal = 0;
    std::vector<int32_t> announcedPerObject; // in file order
    int redraws = 0;
    uint64_t bytesReceived = 0;
};

// Splits applied to a group, an object, the scene (each group's chain position + 1).
int32_t AppliedSplits(const SplitGroup& group);
int32_t AppliedSplits(const MeshObject& object);

std::string DescribeScene(const CVistrelCtrl& control, const StreamObservation& observation);

} // namespace vistrel::app
