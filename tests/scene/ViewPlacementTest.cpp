#include "scene/Scene.h"
#include "scene/ViewPlacement.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

struct ViewFixture : ::testing::Test {
    Scene scene;
    ViewState state;
};

TEST_F(ViewFixture, ClippingSlabAroundTheCentre) {
    scene.center = {0, 0, 0};
    scene.size = 4.0f;
    SetView(scene, state, {10, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(state.zNear, 8.0f);
    EXPECT_FLOAT_EQ(state.zFar, 12.0f);

    SetView(scene, state, {0, 0, 0}, {1, 0, 0}); // eye at the centre
    EXPECT_FLOAT_EQ(state.zNear, 0.004f);
    EXPECT_FLOAT_EQ(state.zFar, 2.0f);
}

TEST_F(ViewFixture, FieldOfViewIsAlways45) {
    scene.view.fov = 60.0f;
    SetView(scene, state, {10, 10, 10}, {0, 0, 0});
    EXPECT_EQ(scene.view.fov, 45.0f);
    EXPECT_NEAR(scene.view.up.x, -0.408248f, 1e-5f);
    EXPECT_NEAR(scene.view.up.y, -0.408248f, 1e-5f);
    EXPECT_NEAR(scene.view.up.z, 0.816497f, 1e-5f);
}

TEST_F(ViewFixture, LookingStraightDownUsesTheUpHint) {
    // Right after construction the hint (0,0,1) projects to zero: no defined up.
    SetView(scene, state, {0, 0, 10}, {0, 0, 0});
    EXPECT_EQ(scene.view.up, Vec3());

    // After an oblique view the hint holds that view's up, so the result is unit.
    ViewState fresh;
    SetView(scene, fresh, {10, 0, 10}, {0, 0, 0});
    SetView(scene, fresh, {0, 0, 10}, {0, 0, 0});
    EXPECT_NEAR(Length(scene.view.up), 1.0f, 1e-6f);
    EXPECT_NEAR(scene.view.up.x, -1.0f, 1e-6f); // the oblique view's up, projected
}

TEST_F(ViewFixture, EyeAtTargetGivesWorldUp) {
    SetView(scene, state, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(scene.view.up, Vec3(0, 0, 1));
}

} // namespace
} // namespace vistrel
