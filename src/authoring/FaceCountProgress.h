#pragma once
// Progress of a collapse phase, measured by the faces it has removed on its way from
// where it started to its target, mapped to its share [from, to] of the whole build and
// reported about two hundred times at most.

#include "authoring/ProgressiveMeshBuilder.h"

#include <algorithm>
#include <cstdint>

namespace vistrel {

class FaceCountProgress {
public:
    FaceCountProgress(const ProgressCallback& progress, double from, double to, int32_t startFaces, int32_t targetFaces)
        : progress_(progress),
          from_(from),
          to_(to),
          startFaces_(startFaces),
          span_(std::max(1, startFaces - targetFaces)),
          step_(std::max(2, static_cast<int32_t>(span_ / 200))),
          reportedAt_(startFaces) {}

    void Update(int32_t aliveFaces) {
        if (!progress_ || reportedAt_ - aliveFaces < step_) return;
        reportedAt_ = aliveFaces;
        progress_(from_ + (to_ - from_) * std::min(1.0, (startFaces_ - aliveFaces) / span_));
    }

    void Finish() {
        if (progress_) progress_(to_);
    }

private:
    const ProgressCallback& progress_;
    double from_, to_;
    int32_t startFaces_;
    double span_;
    int32_t step_;
    int32_t reportedAt_;
};

} // namespace vistrel
