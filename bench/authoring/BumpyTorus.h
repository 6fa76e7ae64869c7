#pragma once
// A closed torus with bumps at a few scales, valence 6 everywhere, like a scanned part:
// 2 * ringSegments * tubeSegments faces, listed around the torus row by row.

#include "authoring/ImportedScene.h"

namespace vistrel::bench {

ImportedMesh BumpyTorus(int ringSegments, int tubeSegments);

} // namespace vistrel::bench
