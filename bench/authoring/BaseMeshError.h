#pragma once
// Geometric error of a simplified mesh against the full one: points sampled uniformly
// by area on the full mesh, each one's distance to the nearest triangle of the
// simplified mesh, found through a uniform grid over the simplified triangles.

#include "scene/Vec3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vistrel::bench {

using Triangles = std::vector<std::array<uint32_t, 3>>;

struct SurfaceError {
    double rms = 0;     // relative to the bounding-box diagonal of the full mesh
    double maximum = 0; // likewise
};

// `sampleCount` points, the same ones for every call with the same full mesh and seed.
SurfaceError MeasureSurfaceError(const std::vector<Vec3>& fullPositions, const Triangles& fullTriangles,
                                 const std::vector<Vec3>& simplePositions, const Triangles& simpleTriangles,
                                 int sampleCount, uint32_t seed = 1);

} // namespace vistrel::bench
