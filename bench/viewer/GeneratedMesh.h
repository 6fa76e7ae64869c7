#pragma once
// A large generated mesh for frame-time measurements: a gently waving height field of
// two triangles per grid cell, stored in a scene as the reader would leave it (face and
// vertex normals, texture coordinates, one textured material), plus a binary PLY copy
// of the same surface for peers that read common mesh files.

#include "scene/Scene.h"
#include "scene/ViewPlacement.h"

#include <string>

namespace vistrel::bench {

// cellsU x cellsV cells = 2 * cellsU * cellsV faces; the view looks at it from the front.
void BuildWavyGrid(Scene& scene, ViewState& viewState, int cellsU, int cellsV);

// Writes the scene's first object as binary little-endian PLY (positions and triangles).
bool WritePly(const Scene& scene, const std::string& path);

} // namespace vistrel::bench
