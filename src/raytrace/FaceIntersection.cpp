// Ray/plane meeting and the point-in-triangle test by crossing parity.

#include "raytrace/FaceIntersection.h"

#include <cmath>

namespace vistrel {

std::atomic<bool> cullBackFaces{false};

namespace {

constexpr float kParallelEpsilon = 1e-10f; // |N · D| at or below this: parallel
constexpr float kEdgeEpsilon = 1e-10f;

// The two coordinates of a corner relative to the tested point in the plane that drops
// the normal's dominant axis: `a` is the one edges are crossed along, `b` the side.
struct PlaneCoords {
    float a;
    float b;
};

enum class DominantAxis { X, Y, Z };

// Ties go to the later axis.
DominantAxis DominantAxisOf(Vec3 n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az) return DominantAxis::X;
    if (ay > az) return DominantAxis::Y;
    return DominantAxis::Z;
}

PlaneCoords Project(DominantAxis axis, Vec3 corner, Vec3 point) {
    const Vec3 d = corner - point;
    switch (axis) {
    case DominantAxis::X: return {d.y, d.z};
    case DominantAxis::Y: return {d.x, d.z};
    case DominantAxis::Z: break;
    }
    return {d.y, d.x};
}

// Whether the edge (i, j) crosses the positive b half-axis from the point.
bool EdgeCrosses(PlaneCoords i, PlaneCoords j) {
    const bool straddles = (i.a < -kEdgeEpsilon && j.a >= 0.0f) || (j.a < -kEdgeEpsilon && i.a >= 0.0f);
    if (!straddles) return false;
    if (i.b >= 0.0f && j.b >= 0.0f) return true;
    if (i.b < 0.0f && j.b < 0.0f) return false;
    // The edge meets the b axis at this b; a straddling edge has a_j != a_i.
    return i.b - i.a * (j.b - i.b) / (j.a - i.a) > kEdgeEpsilon;
}

} // namespace

std::optional<PlaneHit> IntersectPlane(const Face& face, Vec3 origin, Vec3 direction) {
    const Vec3 n = face.normal;
    const float dn = Dot(n, direction);
    if (cullBackFaces.load(std::memory_order_relaxed) && dn > 0.0f) return std::nullopt;
    const float planeOffset = -Dot(n, face.vertices[0]->position);
    if (dn >= -kParallelEpsilon && dn <= kParallelEpsilon) return std::nullopt;
    const float t = -(Dot(n, origin) + planeOffset) / dn;
    return PlaneHit{origin + direction * t, t};
}

int Intersect(const Face& face, Vec3 origin, Vec3 direction, Vec3& hitPoint, float& distance) {
    const std::optional<PlaneHit> hit = IntersectPlane(face, origin, direction);
    if (!hit) return 0;
    hitPoint = hit->point;
    distance = hit->distance;
    return PointInTriangle(face, hit->point) ? 1 : 0;
}

bool PointInTriangle(const Face& face, Vec3 point) {
    const DominantAxis axis = DominantAxisOf(face.normal);
    PlaneCoords corner[3];
    for (int i = 0; i < 3; ++i) corner[i] = Project(axis, face.vertices[i]->position, point);
    int crossings = 0;
    for (int i = 0; i < 3; ++i)
        if (EdgeCrosses(corner[i], corner[(i + 1) % 3])) ++crossings;
    return crossings % 2 == 1;
}

} // namespace vistrel
