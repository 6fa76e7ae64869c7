/*
 * Checks the vector, camera frame, map coordinate and luminance arithmetic against results worked
 * out by hand. Unit axes are compared within kVecTolerance, but zero axes exactly, because they
 * mark input that gives no usable direction. The tests share no state; each builds its own input.
 */
#include "scene/Camera.h"
#include "scene/MapCoords.h"
#include "scene/Vec3.h"
#include "support/VectorChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vistrel {
namespace {

constexpr float kVecTolerance = 1e-6f;

TEST(Vec3, NormalizeRejectsOnlyExactZero) {
    Vec3 zero;
    EXPECT_FALSE(Normalize(zero));
    EXPECT_EQ(zero, Vec3());

    // The square of 1e-30 is 1e-60, which a float rounds to zero, so a length taken from float
    // squares would reject this vector.
    Vec3 tiny{0.0f, 0.0f, 1e-30f};
    EXPECT_TRUE(Normalize(tiny));
    EXPECT_VEC3_NEAR(tiny, (Vec3{0.0f, 0.0f, 1.0f}), kVecTolerance);
}

TEST(Vec3, CrossAndTransformPoint) {
    EXPECT_VEC3_NEAR(Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}), kVecTolerance);
    EXPECT_VEC3_NEAR(Cross({0, 1, 0}, {1, 0, 0}), (Vec3{0, 0, -1}), kVecTolerance);
    // Column-major: translation at 12..14, x image in column 0.
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // Columns 0 and 1 turn (1, 2, 3) into (-2, 1, 3); adding the translation (5, 6, 7) gives (3,
    // 7, 10).
    EXPECT_VEC3_NEAR(TransformPoint(m, {1, 2, 3}), (Vec3{5 - 2, 6 + 1, 7 + 3}), kVecTolerance);
}

TEST(UpdateFrame, DiagonalView) {
    Camera camera;
    camera.eye = {10, 10, 10};
    UpdateFrame(camera);
    const float r3 = std::sqrt(3.0f), r6 = std::sqrt(6.0f), r2 = std::sqrt(2.0f);
    EXPECT_VEC3_NEAR(camera.axisZ, (Vec3{-1 / r3, -1 / r3, -1 / r3}), kVecTolerance);
    // Taking the part along axisZ out of (0, 0, 1) leaves (-1/3, -1/3, 2/3), which normalizes to
    // this.
    EXPECT_VEC3_NEAR(camera.axisY, (Vec3{-1 / r6, -1 / r6, 2 / r6}), kVecTolerance);
    EXPECT_VEC3_NEAR(camera.axisX, (Vec3{-1 / r2, 1 / r2, 0}), kVecTolerance);
    EXPECT_VEC3_NEAR((Vec3{camera.cameraToWorld[0], camera.cameraToWorld[1], camera.cameraToWorld[2]}), camera.axisX, kVecTolerance);
    // axisX is a column of cameraToWorld but a row of worldToCamera.
    EXPECT_VEC3_NEAR((Vec3{camera.worldToCamera[0], camera.worldToCamera[4], camera.worldToCamera[8]}), camera.axisX, kVecTolerance);
    EXPECT_EQ(camera.cameraToWorld[12], 0.0f);
    EXPECT_EQ(camera.origin, camera.eye);
}

TEST(UpdateFrame, DegenerateFramesLeaveZeroAxes) {
    Camera sameEyeAndTarget;
    sameEyeAndTarget.eye = sameEyeAndTarget.target = {1, 2, 3};
    sameEyeAndTarget.up = {0, 0, 2};
    UpdateFrame(sameEyeAndTarget);
    EXPECT_EQ(sameEyeAndTarget.axisZ, Vec3());
    EXPECT_VEC3_NEAR(sameEyeAndTarget.axisY, (Vec3{0, 0, 1}), kVecTolerance);
    EXPECT_EQ(sameEyeAndTarget.axisX, Vec3());

    Camera upAlongView;
    // The view runs along the z axis, so nothing of up is left across it, and axisX has no
    // direction either.
    upAlongView.eye = {0, 0, 10};
    UpdateFrame(upAlongView);
    EXPECT_EQ(upAlongView.axisY, Vec3());
    EXPECT_EQ(upAlongView.axisX, Vec3());
    EXPECT_EQ(upAlongView.cameraToWorld[15], 1.0f);
    EXPECT_EQ(upAlongView.worldToCamera[15], 1.0f);
}

MaterialMap IdentityMap() {
    MaterialMap map;
    map.uScale = 1.0f;
    map.vScale = 1.0f;
    return map;
}

TEST(TransformMapCoords, IdentityOffsetsAndRotation) {
    MaterialMap map = IdentityMap();
    float u = 0.25f, v = 0.75f;
    TransformMapCoords(u, v, map);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.75f);

    // The u offset is subtracted and the v offset added.
    map.uOffset = 0.125f;
    map.vOffset = 0.125f;
    u = 0.5f, v = 0.5f;
    TransformMapCoords(u, v, map);
    EXPECT_FLOAT_EQ(u, 0.375f);
    EXPECT_FLOAT_EQ(v, 0.625f);

    // 90 degrees: (u', v') around the shifted origin is (v, -u).
    map = IdentityMap();
    map.rotation = 90.0f;
    u = 1.0f, v = 0.0f; // shifted: (0.5, 0.5)
    TransformMapCoords(u, v, map);
    // The turn is about (0.5, -0.5): taking that from (1, 0) gives (0.5, 0.5), the rotation gives
    // (0.5, -0.5), and adding it back gives (1, -1).
    EXPECT_NEAR(u, 0.5f + 0.5f, 1e-6f);
    EXPECT_NEAR(v, -0.5f - 0.5f, 1e-6f);

    // 360 degrees runs the rotation (and may change the last bits).
    map.rotation = 360.0f;
    u = 0.3f, v = 0.6f;
    TransformMapCoords(u, v, map);
    EXPECT_NEAR(u, 0.3f, 1e-5f);
    EXPECT_NEAR(v, 0.6f, 1e-5f);
}

TEST(Luminance, TermsTruncateSeparately) {
    struct Case { int r, g, b, expected; };
    // Full white gives 76 + 149 + 29 = 254, not 255, because each channel's fraction is dropped
    // before the sum.
    for (const Case& c : {Case{255, 255, 255, 254}, Case{255, 0, 0, 76}, Case{0, 255, 0, 149},
                          Case{0, 0, 255, 29}, Case{0, 0, 0, 0}}) {
        EXPECT_EQ(Luminance(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    }
}

} // namespace
} // namespace vistrel
