// Ray/triangle operations: where the plane is met, what is written when, the inside
// test on each projection plane, and back-face culling.

#include "raytrace/FaceIntersection.h"
#include "support/FreeTriangle.h"
#include "support/VectorChecks.h"

#include <gtest/gtest.h>

#include <array>

namespace vistrel {
namespace {

constexpr float kVecTolerance = 1e-5f;

using Triangle = testing::FreeTriangle;

// Resets the process-wide switch whatever a test does.
struct CullingGuard {
    explicit CullingGuard(bool on) { cullBackFaces = on; }
    ~CullingGuard() { cullBackFaces = false; }
};

const Vec3 kUnwritten{-7.0f, -7.0f, -7.0f};

TEST(Intersect, HitsInsideAndWritesThePlanePointAlsoWhenOutside) {
    // In the plane z = 2, normal +Z.
    Triangle t({0, 0, 2}, {4, 0, 2}, {0, 4, 2});
    ASSERT_FLOAT_EQ(t.face.normal.z, 1.0f);
    struct Case {
        Vec3 origin, direction;
        int result;
        Vec3 point;
        float distance;
    } cases[] = {
        {{1, 1, 10}, {0, 0, -1}, 1, {1, 1, 2}, 8.0f},     // from above, inside
        {{1, 1, -3}, {0, 0, 1}, 1, {1, 1, 2}, 5.0f},      // from below (its back), inside
        {{5, 5, 10}, {0, 0, -1}, 0, {5, 5, 2}, 8.0f},     // outside: the point is still written
        {{1, 1, -3}, {0, 0, -1}, 1, {1, 1, 2}, -5.0f},    // behind the origin: negative distance
        {{1, 1, 4}, {0, 0, -2}, 1, {1, 1, 2}, 1.0f},      // distance in direction lengths
    };
    for (const Case& c : cases) {
        Vec3 point = kUnwritten;
        float distance = -7.0f;
        EXPECT_EQ(Intersect(t.face, c.origin, c.direction, point, distance), c.result);
        EXPECT_VEC3_NEAR(point, c.point, kVecTolerance);
        EXPECT_FLOAT_EQ(distance, c.distance);
    }
}

TEST(Intersect, ParallelRaysWriteNothing) {
    Triangle t({0, 0, 2}, {4, 0, 2}, {0, 4, 2});
    for (const Vec3 direction : {Vec3{1, 0, 0}, Vec3{0.6f, 0.8f, 0}, Vec3{1, 0, 1e-11f}}) {
        Vec3 point = kUnwritten;
        float distance = -7.0f;
        EXPECT_EQ(Intersect(t.face, {1, 1, 2}, direction, point, distance), 0);
        EXPECT_EQ(point, kUnwritten);
        EXPECT_EQ(distance, -7.0f);
        EXPECT_FALSE(IntersectPlane(t.face, {1, 1, 5}, direction).has_value());
    }
}

TEST(Intersect, CulledBackFacesAreInvisibleFrontFacesStay) {
    Triangle t({0, 0, 2}, {4, 0, 2}, {0, 4, 2}); // normal +Z
    CullingGuard culling(true);
    Vec3 point = kUnwritten;
    float distance = -7.0f;
    // Seen from below, along the normal: its back.
    EXPECT_EQ(Intersect(t.face, {1, 1, -3}, {0, 0, 1}, point, distance), 0);
    EXPECT_EQ(point, kUnwritten);
    EXPECT_EQ(Intersect(t.face, {1, 1, 10}, {0, 0, -1}, point, distance), 1);
    EXPECT_FLOAT_EQ(distance, 8.0f);
}

// The inside test in each of the three projection planes, and across their ties.
TEST(PointInTriangle, InsideAndOutsideOnEveryDominantAxis) {
    struct Case {
        const char* what;
        Vec3 a, b, c;
        Vec3 inside;
        Vec3 outside;
    } cases[] = {
        {"normal along x", {3, 0, 0}, {3, 4, 0}, {3, 0, 4}, {3, 1, 1}, {3, 3, 3}},
        {"normal along y", {0, -2, 0}, {0, -2, 4}, {4, -2, 0}, {1, -2, 1}, {-1, -2, 1}},
        {"normal along z", {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 2, 0}, {1, -0.5f, 0}},
        // x and y tie (|n.x| = |n.y|): the later axis, y, is dropped.
        {"tie of x and y", {0, 0, 0}, {1, -1, 0}, {0, 0, 2}, {0.2f, -0.2f, 0.5f}, {0.9f, -0.9f, 1.5f}},
        {"tilted", {0, 0, 0}, {4, 0, 1}, {0, 4, 2}, {1, 1, 0.75f}, {3, 3, 2.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Triangle t(c.a, c.b, c.c);
        EXPECT_TRUE(PointInTriangle(t.face, c.inside));
        EXPECT_FALSE(PointInTriangle(t.face, c.outside));
        // Winding does not matter.
        Triangle reversed(c.a, c.c, c.b);
        EXPECT_TRUE(PointInTriangle(reversed.face, c.inside));
        EXPECT_FALSE(PointInTriangle(reversed.face, c.outside));
    }
}

// Two triangles sharing an edge tile their square: every point strictly inside the
// square is inside exactly one of them (no gaps, no double counting off the diagonal).
TEST(PointInTriangle, AdjacentTrianglesCoverTheirSquareOnce) {
    Triangle lower({0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    Triangle upper({0, 0, 0}, {1, 1, 0}, {0, 1, 0});
    for (int i = 1; i < 20; ++i)
        for (int j = 1; j < 20; ++j) {
            if (i == j) continue; // on the shared diagonal either may claim it
            const Vec3 p{i / 20.0f, j / 20.0f, 0.0f};
            EXPECT_EQ(PointInTriangle(lower.face, p) + PointInTriangle(upper.face, p), 1) << p.x << ", " << p.y;
        }
}

} // namespace
} // namespace vistrel
