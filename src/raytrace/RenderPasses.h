#pragma once
// The progressive passes of a render (see RenderImage.h): grids growing by four columns
// a pass until every pixel is traced, each pixel traced once, a preview after each
// pass, and the cells of the grid reached condensed into its pixels after a cancel.
// Internal to the raytracer.

#include "raytrace/PixelTracer.h"
#include "raytrace/RenderThreads.h"

#include <cstdint>
#include <vector>

namespace vistrel {

struct PassGrid {
    int32_t cols = 0;
    int32_t rows = 0;
};

// The grids of the passes of a width x height render, in order.
std::vector<PassGrid> PassGrids(int32_t width, int32_t height);

struct PassesOutcome {
    bool complete = false; // false: a cancel stopped them
    PassGrid last;         // the grid reached
};

// Runs the passes on `threads` (null: on the caller). Throws std::bad_alloc, having
// traced nothing, when there is no memory for the bookkeeping.
PassesOutcome RunPasses(PixelTracer& tracer, DriverProgress& progress, RenderThreads* threads);

} // namespace vistrel
