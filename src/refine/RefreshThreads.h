#pragma once
// How many threads the work on a large mesh takes at most. The normal refresh after a
// stream passes over a million faces and then half a million vertices, bound by memory
// latency: several cores overlap many more of those reads than one can.

#include "scene/UsableCores.h"

#include <algorithm>

namespace vistrel {

// Enough to hide the reads' latency, but leaving cores for the drawing and the download.
inline unsigned RefreshThreads() { return std::clamp(UsableCores(), 1u, 8u); }

} // namespace vistrel
