#pragma once
// A face as the ray queries read it: its plane and its three corners copied side by side
// into one cache line, so a query reads one line per candidate face instead of the face
// and its three corners scattered over the mesh.
//
// IntersectTriangle does the same arithmetic, in the same order and in the same
// precision, as Intersect in FaceIntersection.h does on the face itself, so both give
// the same answer bit for bit; a test holds them to it.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <cmath>
#include <cstdint>

namespace vistrel {

struct alignas(64) TriangleRecord {
    Vec3 normal;             // the face's stored unit normal
    float planeOffset = 0;   // -(normal . corner 0)
    Vec3 corners[3];
    int32_t dominantAxis = 2; // 0 x, 1 y, 2 z: the axis the inside test drops
};
static_assert(sizeof(TriangleRecord) == 64);

// The axis of the largest normal component; ties go to the later axis.
inline int32_t DominantAxisOf(Vec3 n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > ay && ax > az) return 0;
    if (ay > az) return 1;
    return 2;
}

inline TriangleRecord MakeTriangleRecord(const Face& face) {
    TriangleRecord record;
    record.normal = face.normal;
    for (int k = 0; k < 3; ++k) record.corners[k] = face.vertices[k]->position;
    record.planeOffset = -Dot(record.normal, record.corners[0]);
    record.dominantAxis = DominantAxisOf(record.normal);
    return record;
}

// The even-odd inside test of a point of the plane, along the positive side axis b.
inline bool PointInTriangleRecord(const TriangleRecord& triangle, Vec3 point) {
    constexpr float kEdgeEpsilon = 1e-10f;
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        const Vec3 d = triangle.corners[i] - point;
        switch (triangle.dominantAxis) {
        case 0: a[i] = d.y; b[i] = d.z; break;
        case 1: a[i] = d.x; b[i] = d.z; break;
        default: a[i] = d.y; b[i] = d.x; break;
        }
    }
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = i == 2 ? 0 : i + 1;
        const bool straddles = (a[i] < -kEdgeEpsilon && a[j] >= 0.0f) || (a[j] < -kEdgeEpsilon && a[i] >= 0.0f);
        if (!straddles) continue;
        if (b[i] >= 0.0f && b[j] >= 0.0f) ++crossings;
        else if (b[i] < 0.0f && b[j] < 0.0f) continue;
        else if (b[i] - a[i] * (b[j] - b[i]) / (a[j] - a[i]) > kEdgeEpsilon) ++crossings;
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
    const float t = -(Dot(n, origin) + triangle.planeOffset) / dn;
    if (!(t < nearest && t > nearMargin)) return false;
    const Vec3 point = origin + direction * t;
    if (!PointInTriangleRecord(triangle, point)) return false;
    hitPoint = point;
    distance = t;
    return true;
}

} // namespace vistrel
