#pragma once
// The ray queries over the octree: where a ray leaves a box, and which face a ray meets
// first.
//
// Rules every query keeps (callers depend on them):
// - Hits at a distance of 0.01 or less are ignored. No ray origin is ever offset, so
//   this is what keeps a reflected, refracted or shadow ray off the surface it starts on.
// - In a leaf, a hit must be strictly nearer than the best so far: of two faces at the
//   same distance the one listed first wins.
// - An inner node visits its children in order of increasing exit distance (ties to the
//   lower child index; a child whose box the ray misses, or whose exit is 1e20 or more,
//   is not visited) and accepts a child's hit only when it lies no farther than that
//   child's exit plus 0.001. A face listed in several leaves and hit beyond the current
//   child is found again in the child that holds the hit.
// Distances are in multiples of the direction's length. Nothing here allocates or keeps
// state, so any number of threads may query one tree at once.

#include "raytrace/Octree.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

// Whether faces seen from their back (normal . direction > 0) are invisible to a query.
// A render takes the setting once at its start; see cullBackFaces for picking.
enum class BackFaces : bool { Visible = false, Culled = true };

// The distance at which the ray leaves the closed box, or exactly -1 when it misses the
// box or the box lies behind the origin (exit below -0.001). A ray starting inside gets
// the distance to where it leaves. An axis whose direction component is within 1e-10
// of 0 counts as parallel: the origin must then lie within that slab.
float BoxExitDistance(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 direction);

inline constexpr int32_t kNoFace = -1;

// The nearest face hit below `node`, as an index into the tree's face table, or kNoFace.
// On a hit, hitPoint and distance are written. A leaf that finds nothing writes
// distance = 1e20 (and not hitPoint); an inner node that finds nothing writes neither.
int32_t FindNearestHit(const COctree& tree, const COctree::Node& node, Vec3 origin, Vec3 direction,
                       BackFaces backFaces, Vec3& hitPoint, float& distance);

// The query all tracing uses: nothing (no output written) when the ray misses the
// root's box, otherwise FindNearestHit from the root.
int32_t FindFirstHit(const COctree& tree, Vec3 origin, Vec3 direction, BackFaces backFaces, Vec3& hitPoint,
                     float& distance);

// The exit distances (BoxExitDistance) of the eight octants of a box, split at its
// centre as the octree splits it, in child order. The slab distances of the three
// planes of each axis are computed once and shared by the octants, four octants are
// tested at a time where the processor allows, and each result equals BoxExitDistance
// on that octant's box bit for bit.
void OctantExitDistances(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 direction, float exits[8]);

} // namespace vistrel
