#pragma once
// The forward side of the WLM transform, for our encoder: the open-loop 5/3 low band that
// builds the image pyramid, and the closed-loop choice of detail bytes that makes
// SynthesizeLine reproduce a target line from the low band the decoder actually holds.

#include <cstdint>

namespace vistrel {

// The low band of one line of 2 hw + 1 samples (forward 5/3: predict, then update over the
// same inner positions the decoder updates), each value clamped to a byte. `low` gets
// hw + 1 values.
void AnalyzeLowBand(const int32_t* line, int32_t hw, int32_t* low);

// Detail values (-128..127, hw of them) that make SynthesizeLine(low, detail, hw, g) close
// to `target` (2 hw + 1 samples, 0..255). The update step couples neighbouring details, so
// the choice is refined twice against the even samples the decoder will reconstruct.
void FitDetailLine(const int32_t* target, const int32_t* low, int32_t hw, int64_t g, int32_t* detail);

} // namespace vistrel
