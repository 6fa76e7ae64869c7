#pragma once
// A face as the ray queries read it: its plane and its three corners copied side by side
// into 48 bytes, so a query reads one or two neighbouring lines per candidate face instead
// of the face and its three corners scattered over the mesh. (Padded to a full line the
// records of a large scene take a third more memory and cache, and the search runs slower.)
//
// IntersectTriangle does the same arithmetic, in the same order and in the same
// precision, as Intersect in FaceIntersection.h does on the face itself, so both give
// the same answer bit for bit; a test holds them to it.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <cmath>
#include <cstdint>

namespace vistrel {

struct alignas(16) TriangleRecord {
    Vec3 normal;             // the face's stored unit normal
    float planeOffset = 0;   // -(normal . corner 0)
    // The corners on the plane that drops the normal's dominant axis: their crossing
    // coordinate a and side coordinate b, the components aAxis and bAxis of their
    // positions (x dominant: y, z; y dominant: x, z; z dominant: y, x).
    float cornerA[3] = {};
    float cornerB[3] = {};
    int32_t aAxis = 1;
    int32_t bAxis = 0;
};
static_assert(sizeof(TriangleRecord) == 48);

// The axis of the largest normal component; ties go to the later axis.
inline int32_t DominantAxisOf(Vec3 n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az) return 0;
    if (ay > az) return 1;
    return 2;
}

inline float Component(Vec3 v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

inline TriangleRecord MakeTriangleRecord(const Face& face) {
    TriangleRecord record;
    record.normal = face.normal;
    record.planeOffset = -Dot(record.normal, face.vertices[0]->position);
    const int32_t dominant = DominantAxisOf(record.normal);
    record.aAxis = dominant == 1 ? 0 : 1;
    record.bAxis = dominant == 2 ? 0 : 2;
    for (int k = 0; k < 3; ++k) {
        record.cornerA[k] = Component(face.vertices[k]->position, record.aAxis);
        record.cornerB[k] = Component(face.vertices[k]->position, record.bAxis);
    }
    return record;
}

// The even-odd inside test of a point of the plane, along the positive side axis b:
// an edge counts when it straddles the point in a and crosses the b axis on its
// positive side.
inline bool PointInTriangleRecord(const TriangleRecord& triangle, Vec3 point) {
    constexpr float kEdgeEpsilon = 1e-10f;
    const float p[3] = {point.x, point.y, point.z};
    const float pa = p[triangle.aAxis], pb = p[triangle.bAxis];
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = triangle.cornerA[i] - pa;
        b[i] = triangle.cornerB[i] - pb;
    }
    // No edge can count unless some corner lies below the point in a (by more than the
    // epsilon), some lies at or above it, and some lies at or above it in b: most faces
    // a ray is tested against fail here, without the edge-by-edge branches below.
    const bool someBelow = (a[0] < -kEdgeEpsilon) | (a[1] < -kEdgeEpsilon) | (a[2] < -kEdgeEpsilon);
    const bool someAbove = (a[0] >= 0.0f) | (a[1] >= 0.0f) | (a[2] >= 0.0f);
    const bool someAhead = (b[0] >= 0.0f) | (b[1] >= 0.0f) | (b[2] >= 0.0f);
    if (!(someBelow & someAbove & someAhead)) return false;
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = i == 2 ? 0 : i + 1;
        const bool straddles = (a[i] < -kEdgeEpsilon && a[j] >= 0.0f) || (a[j] < -kEdgeEpsilon && a[i] >= 0.0f);
        if (!straddles) continue;
        if (b[i] >= 0.0f && b[j] >= 0.0f) ++crossings;
        else if (b[i] < 0.0f && b[j] < 0.0f) continue;
        else if (b[i] - a[i] * (b[j] - b[i]) / (a[j] - a[i]) > kEdgeEpsilon) ++crossings; // a straddling edge has a_j != a_i
    }
    return (crossings & 1) != 0;
}

// The ray's hit on the triangle when it is strictly nearer than `nearest` and farther
// than `nearMargin`: writes hitPoint and distance and returns true. Otherwise false and
// nothing is written. The distance test comes before the inside test, which changes no
// answer and spares most of the inside tests.
inline bool IntersectTriangleWithin(const TriangleRecord& triangle, Vec3 origin, Vec3 direction, bool cullBackFaces,
                                    float nearMargin, float nearest, Vec3& hitPoint, float& distance) {
    constexpr float kParallelEpsilon = 1e-10f;
    const Vec3 n = triangle.normal;
    const float dn = Dot(n, direction);
    if (cullBackFaces && dn > 0.0f) return false;
    if (dn >= -kParallelEpsilon && dn <= kParallelEpsilon) return false;
    const float numerator = -(Dot(n, origin) + triangle.planeOffset);
    // A quotient whose operands differ in sign (or a zero numerator) is at most 0:
    // rejected by the margin whatever its rounding, so the division can wait.
    if ((numerator > 0.0f) != (dn > 0.0f)) return false;
    const float t = numerator / dn;
    if (!(t < nearest && t > nearMargin)) return false;
    const Vec3 point = origin + direction * t;
    if (!PointInTriangleRecord(triangle, point)) return false;
    hitPoint = point;
    distance = t;
    return true;
}

} // namespace vistrel
