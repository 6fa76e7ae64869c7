#pragma once
// The normal refresh after a split, for both of its vertices in one pass.

#include "scene/Mesh.h"

namespace vistrel {

// Leaves every normal exactly as RefreshNormalsAround(split) followed by
// RefreshNormalsAround(added) would, but re-averages each corner around the two vertices
// once instead of once per face it shares with them in each call.
void RefreshNormalsAroundSplit(Vertex& split, Vertex& added);

} // namespace vistrel
