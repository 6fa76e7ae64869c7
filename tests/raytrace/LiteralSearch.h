#pragma once
// The traversal exactly as the rules read: every child's box tested on its own, the
// nearest qualifying child by exit (lowest index on ties) tried first, each face tested
// with Intersect on the face itself.
//
// Shared by the tests and the benchmark, which hold the fast search to it.

#include "raytrace/Octree.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel::testing {

// FindNearestHit from `node`, without any of the fast search's shortcuts.
int32_t LiteralSearch(const COctree& tree, const COctree::Node& node, Vec3 o, Vec3 d, Vec3& hitPoint, float& distance);

} // namespace vistrel::testing
