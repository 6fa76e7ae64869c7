#pragma once
// The antialiasing pass of a render (see RenderImage.h): row by row, left to right,
// each pixel on a colour edge replaced in place by its supersampled mean. Internal to
// the raytracer.

#include "raytrace/PixelTracer.h"
#include "raytrace/RenderThreads.h"

namespace vistrel {

// Runs the pass on `threads` (null: on the caller); false when a cancel stopped it at
// the end of a row. Throws std::bad_alloc, having changed nothing, when there is no
// memory for its bookkeeping.
bool AntialiasEdges(PixelTracer& tracer, DriverProgress& progress, RenderThreads* threads);

} // namespace vistrel
