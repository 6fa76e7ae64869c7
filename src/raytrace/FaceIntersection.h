#pragma once
// Ray/triangle operations of a Face: where a ray meets the face's plane, and whether a
// point of that plane lies inside the triangle. Picking and the raytracer share them.
//
// A ray is an origin and a direction; distances are in multiples of the direction's
// length (scene units for unit directions). The face's stored unit `normal` is used as
// it stands, never recomputed. Nothing here allocates or keeps state between calls,
// so any thread may call these at any time.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <atomic>
#include <optional>

namespace vistrel {

// When set, a face seen from its back (normal · direction > 0) is invisible to every
// ray. Process-wide; false at start. The raytrace command sets it from the control's
// backface culling before a render, and picking then sees the same setting.
extern std::atomic<bool> cullBackFaces;

// Where a ray meets a face's plane: the point and its signed distance along the ray.
struct PlaneHit {
    Vec3 point;
    float distance = 0.0f;
};

// The ray's meeting with the face's plane, or nullopt when the ray runs parallel to it
// (|normal · direction| <= 1e-10) or cullBackFaces hides the face's back. The distance
// may be negative (the plane lies behind the origin). Does not test the triangle.
std::optional<PlaneHit> IntersectPlane(const Face& face, Vec3 origin, Vec3 direction);

// 1 when the ray meets the triangle, else 0. Whenever the plane is met (see
// IntersectPlane), hitPoint and distance are written, before the inside test and
// whatever its outcome; otherwise neither is touched.
int Intersect(const Face& face, Vec3 origin, Vec3 direction, Vec3& hitPoint, float& distance);

// Whether a point of the face's plane lies inside the triangle: an even-odd count of
// edge crossings along one axis of the plane the normal projects onto most strongly
// (no square roots). Points on an edge may fall either way.
bool PointInTriangle(const Face& face, Vec3 point);

} // namespace vistrel
