// The glide's arithmetic without GL: the ray through a pixel, the end position in front
// of a face, and the timer steps with the last one cut to the remaining milliseconds.

#include "interaction/LookAtGlide.h"
#include "raytrace/FaceIntersection.h"
#include "scene/Camera.h"
#include "support/FreeTriangle.h"
#include "support/VectorChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vistrel {
namespace {

constexpr float kVecTolerance = 1e-4f;

Camera LookingAlongY(Vec3 eye) {
    Camera camera;
    camera.eye = eye;
    camera.target = eye + Vec3{0, 1, 0};
    camera.up = {0, 0, 1};
    camera.fov = 45.0f;
    UpdateFrame(camera);
    return camera;
}

// A large triangle in the plane y = planeY, its normal +Y or -Y.
struct Wall : testing::FreeTriangle {
    Wall(float planeY, bool facesMinusY)
        : FreeTriangle({-50, planeY, -50}, facesMinusY ? Vec3{50, planeY, -50} : Vec3{-50, planeY, 50},
                       facesMinusY ? Vec3{-50, planeY, 50} : Vec3{50, planeY, -50}) {}
};

TEST(PickRay, GoesThroughThePixelCentre) {
    const Camera camera = LookingAlongY({0, 0, 0});
    // 400 x 300: f = 150 / tan(22.5 deg) pixels to the image plane.
    const double f = 150.0 / std::tan(22.5 * kDegreesToRadians);
    const Vec3 centre = PickRayDirection(camera, 400, 300, 200, 150);
    EXPECT_NEAR(centre.x / centre.y, 0.5 / f, 1e-6);
    EXPECT_NEAR(centre.z / centre.y, -0.5 / f, 1e-6); // half a pixel down
    const Vec3 topLeft = PickRayDirection(camera, 400, 300, 0, 0);
    EXPECT_LT(topLeft.x, 0.0f);
    EXPECT_GT(topLeft.z, 0.0f);
    EXPECT_NEAR(Length(topLeft), 1.0f, 1e-6f);
    // Window y grows down; the vertical angle of the top row is the half field of view.
    EXPECT_NEAR(std::atan2(topLeft.z, topLeft.y), std::atan((149.5) / f), 1e-5);
}

TEST(GlideEnd, EyeEndsAlongTheViewerFacingNormalAtAMultipleOfTheDistance) {
    const Camera camera = LookingAlongY({0, -10, 0});
    struct Case {
        PickAction action;
        bool facesViewer;
        float endY;
    } cases[] = {
        {PickAction::GlideCloser, true, -5.0f},
        {PickAction::GlideSame, true, -10.0f},
        {PickAction::GlideFarther, true, -20.0f},
        {PickAction::GlideCloser, false, -5.0f}, // a back face: its normal is turned to the viewer
    };
    for (const Case& c : cases) {
        Wall wall(0.0f, c.facesViewer);
        const auto end = ComputeGlideEnd(wall.face, camera, 400, 300, 200, 150, GlideDistanceFactor(c.action));
        ASSERT_TRUE(end.has_value());
        EXPECT_NEAR(end->target.y, 0.0f, 1e-5f);
        EXPECT_NEAR(end->eye.y, c.endY, 1e-3f);
        EXPECT_NEAR(end->eye.x, end->target.x, 1e-5f); // straight in front of the point
    }
}

// (Parallel rays are Intersect's own tests.)
TEST(GlideEnd, NoEndForAFaceCulledFromBehind) {
    const Camera camera = LookingAlongY({0, -10, 0});
    Wall back(0.0f, false);
    cullBackFaces = true;
    EXPECT_FALSE(ComputeGlideEnd(back.face, camera, 400, 300, 200, 150, 0.5f).has_value());
    cullBackFaces = false;
}

// Runs a glide by ticks `period` ms apart until it finishes; returns the step lengths.
std::vector<int32_t> RunGlide(InteractionState& state, Vec3& eye, Vec3& target, uint32_t period) {
    std::vector<int32_t> steps;
    uint32_t now = 5000;
    for (int guard = 0; guard < 10000; ++guard) {
        now += period;
        const int32_t before = state.glideRemainingMs;
        const GlideStep step = StepGlide(state, now, eye, target);
        steps.push_back(before - state.glideRemainingMs);
        eye = step.eye;
        target = step.target;
        if (step.finished) break;
    }
    return steps;
}

TEST(GlideSteps, ThirtyFourStepsOfThirtyMillisecondsTheLastOfTen) {
    InteractionState state;
    Vec3 eye{0, -10, 0}, target{0, 0, 0};
    const GlideEnd end{{1, -5, 2}, {3, 0, 1}};
    StartGlide(state, 5000, 1000, eye, target, end);
    const std::vector<int32_t> steps = RunGlide(state, eye, target, 30);
    ASSERT_EQ(steps.size(), 34u);
    EXPECT_EQ(steps.back(), 10);
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i], 30);
    EXPECT_EQ(state.glideRemainingMs, 0);
    EXPECT_VEC3_NEAR(eye, end.eye, kVecTolerance);
    EXPECT_VEC3_NEAR(target, end.target, kVecTolerance);
}

TEST(GlideSteps, LateTicksStillEndOnTheEndPosition) {
    InteractionState state;
    Vec3 eye{0, -10, 0}, target{0, 0, 0};
    const GlideEnd end{{1, -5, 2}, {3, 0, 1}};
    StartGlide(state, 5000, 100, eye, target, end);
    const std::vector<int32_t> steps = RunGlide(state, eye, target, 70);
    EXPECT_EQ(steps, (std::vector<int32_t>{70, 30}));
    EXPECT_VEC3_NEAR(eye, end.eye, kVecTolerance);
    EXPECT_VEC3_NEAR(target, end.target, kVecTolerance);
}

TEST(GlideSteps, NoDurationLandsAtTheFirstStep) {
    for (const int32_t duration : {0, -250}) {
        SCOPED_TRACE(duration);
        InteractionState state;
        Vec3 eye{0, -10, 0}, target{0, 0, 0};
        const GlideEnd end{{1, -5, 2}, {3, 0, 1}};
        StartGlide(state, 5000, duration, eye, target, end);
        EXPECT_TRUE(std::isfinite(state.eyeVelocity.x) && std::isfinite(state.targetVelocity.x));
        const std::vector<int32_t> steps = RunGlide(state, eye, target, 30);
        EXPECT_EQ(steps.size(), 1u);
        EXPECT_EQ(eye, end.eye);
        EXPECT_EQ(target, end.target);
        EXPECT_EQ(state.glideRemainingMs, 0);
    }
}

} // namespace
} // namespace vistrel
