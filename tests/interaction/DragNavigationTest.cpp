// Left-drags on the control: the mode each move chooses, how far it moves or turns the
// view, and the capture around the drag. No GL: drags never draw.

#include "control/VistrelCtrl.h"
#include "interaction/DragNavigation.h"
#include "support/ScriptedHost.h"
#include "support/VectorChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vistrel::testing {
namespace {

constexpr float kVecTolerance = 1e-4f;

using Keys = CVistrelCtrl::KeyModifiers;

constexpr Keys kNoKeys{};
// The flags are in the order shift, control, alt.
constexpr Keys kShift{true, false, false};
constexpr Keys kControl{false, true, false};
constexpr Keys kAlt{false, false, true};
constexpr Keys kControlShift{true, true, false};

// A control whose empty scene has a size, viewed obliquely so that every axis of the
// camera frame is a mix of world axes.
struct Drag : ::testing::Test {
    // Declared before the control, so it is constructed first and destroyed last.
    ScriptedHost host;
    CVistrelCtrl control{host};

    // Resets size and view together, so that a case does not start from where the previous drag
    // left the camera.
    void Place(float sceneSize) {
        control.scene().size = sceneSize;
        control.scene().center = {0, 0, 0};
        control.SetView({30, -40, 20}, {0, 0, 0});
    }
    // Refers to the live camera, which drags change; a test that needs the earlier state has to
    // copy it.
    const Camera& view() const { return control.scene().view; }

    // Presses at (100, 100), moves by (dx, dy) and releases; returns the view before.
    Camera DragBy(int dx, int dy, Keys keys) {
        const Camera before = view();
        control.OnLButtonDown(100, 100, keys);
        control.OnMouseMove(100 + dx, 100 + dy, keys);
        control.OnLButtonUp(100 + dx, 100 + dy, keys);
        return before;
    }
};

TEST_F(Drag, PanMovesEyeAndTargetAgainstTheMouseBySizeOverAThousandPerPixel) {
    struct Case {
        int32_t selectionMode;
        Keys keys;
        int dx, dy;
        float alongSide, alongUp; // multiples of axisX and axisY
    } cases[] = {
        {2, kNoKeys, 10, 0, -10, 0},  // right: the camera moves left
        {0, kAlt, 10, 0, -10, 0},     // Alt pans in any mode
        {2, kNoKeys, 0, 10, 0, 10},   // down: the camera moves up
        {5, kAlt, -4, -6, 4, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectionMode);
        Place(1000.0f);
        control.setSelectionmode(c.selectionMode);
        const Camera before = DragBy(c.dx, c.dy, c.keys);
        const Vec3 delta = c.alongSide * before.axisX + c.alongUp * before.axisY;
        EXPECT_VEC3_NEAR(view().eye, before.eye + delta, kVecTolerance);
        EXPECT_VEC3_NEAR(view().target, before.target + delta, kVecTolerance);
    }
}

TEST_F(Drag, MoveModeGoesForwardWhenTheMouseGoesUpControlWinsOverShift) {
    for (const auto& [selectionMode, keys] : {std::pair{3, kNoKeys}, std::pair{0, kControl}, std::pair{4, kControlShift}}) {
        SCOPED_TRACE(selectionMode);
        Place(200.0f);
        control.setSelectionmode(selectionMode);
        const Camera before = DragBy(0, -5, keys);
        EXPECT_VEC3_NEAR(view().eye, before.eye + before.axisZ, kVecTolerance);     // 5 px x 200/1000 = 1 unit
        EXPECT_VEC3_NEAR(view().target, before.target + before.axisZ, kVecTolerance);
    }
}

TEST_F(Drag, LookAroundOfNinetyPixelsTurnsByHalfTheFieldOfView) {
    Place(1000.0f);
    const Camera before = DragBy(-90, 0, kShift);
    EXPECT_VEC3_NEAR(view().eye, before.eye, kVecTolerance);
    const Vec3 direction = view().target - view().eye;
    EXPECT_NEAR(Length(direction), 1.0f, 1e-5f);
    const double turn = 22.5 * kDegreesToRadians;
    EXPECT_NEAR(Dot(direction, before.axisZ), std::cos(turn), 1e-5);
    EXPECT_NEAR(Dot(direction, before.axisX), std::sin(turn), 1e-5); // towards the side axis
    EXPECT_NEAR(Dot(direction, before.axisY), 0.0, 1e-5);

    // A vertical look: dragging down turns the view up.
    const Camera level = DragBy(0, 90, kShift);
    const Vec3 up = view().target - view().eye;
    EXPECT_NEAR(Dot(up, level.axisY), std::sin(turn), 1e-5);
}

TEST_F(Drag, LookAroundWithoutMotionPutsTheTargetOneUnitAhead) {
    Place(1000.0f);
    const Camera before = DragBy(0, 0, kShift);
    EXPECT_VEC3_NEAR(view().target, before.eye + before.axisZ, kVecTolerance);
}

TEST_F(Drag, ReleasingTheKeyMidDragStillPlacesTheViewButMovesNothing) {
    Place(1000.0f);
    control.OnLButtonDown(100, 100, kShift);
    const Camera before = view();
    const int invalidations = host.invalidations;
    control.OnMouseMove(150, 130, kNoKeys); // selection mode 0: no drag mode
    EXPECT_VEC3_NEAR(view().eye, before.eye, kVecTolerance);
    EXPECT_VEC3_NEAR(view().target, before.target, kVecTolerance);
    EXPECT_EQ(host.invalidations, invalidations + 1);
    // The next move is measured from the last one handled.
    control.OnMouseMove(160, 130, kAlt);
    EXPECT_VEC3_NEAR(view().eye, before.eye - 10.0f * before.axisX, kVecTolerance);
}

TEST_F(Drag, CaptureLastsFromPressToReleaseAndMovesOutsideADragDoNothing) {
    Place(1000.0f);
    const int invalidations = host.invalidations;
    // Alt would pan in any selection mode once a drag runs, so the unchanged count shows that the
    // press is what starts it.
    control.OnMouseMove(10, 10, kAlt); // no drag yet
    EXPECT_EQ(host.invalidations, invalidations);
    control.OnLButtonDown(10, 10, kAlt);
    EXPECT_TRUE(host.captured);
    EXPECT_TRUE(control.interaction().dragging);
    // The release ends the drag although Alt is no longer held.
    control.OnLButtonUp(10, 10, kNoKeys);
    EXPECT_FALSE(host.captured);
    EXPECT_FALSE(control.interaction().dragging);
}

TEST_F(Drag, OnlyTheLeftButtonStartsDragsAndClicksInAnUnknownModeDoNothing) {
    Place(1000.0f);
    control.setSelectionmode(2);
    control.OnMButtonDown(10, 10, kAlt);
    control.OnRButtonDown(10, 10, kControl);
    EXPECT_FALSE(control.interaction().dragging);
    EXPECT_TRUE(host.timers.empty());

    control.setSelectionmode(kSelectionModeCount); // past the last mode, orbit (5)
    control.OnLButtonDown(10, 10, kNoKeys);
    EXPECT_FALSE(control.interaction().dragging);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.statusLines.empty());
    const Camera before = DragBy(0, -5, kControl); // Ctrl still navigates
    EXPECT_VEC3_NEAR(view().eye, before.eye + 5.0f * before.axisZ, kVecTolerance);
}

TEST_F(Drag, AnEmptySceneDoesNotPanOrMoveButStillTurns) {
    Place(0.0f);
    Camera before = DragBy(30, 20, kAlt);
    EXPECT_VEC3_NEAR(view().eye, before.eye, kVecTolerance);
    EXPECT_VEC3_NEAR(view().target, before.target, kVecTolerance);
    before = DragBy(-90, 0, kShift);
    EXPECT_NEAR(Dot(view().target - view().eye, before.axisX), std::sin(22.5 * kDegreesToRadians), 1e-5);
}

TEST(DragModes, ControlOverShiftOverAltOverTheSelectionMode) {
    struct Case {
        int32_t selectionMode;
        DragKeys keys;
        DragMode mode;
        bool pressDrags;
    } cases[] = {
        {0, {}, DragMode::None, false},
        {1, {}, DragMode::None, false},
        {2, {}, DragMode::Pan, true},
        {3, {}, DragMode::Move, true},
        {4, {}, DragMode::LookAround, true},
        {5, {}, DragMode::Orbit, true},
        {6, {}, DragMode::None, false},
        {-1, {}, DragMode::None, false},
        {5, {false, true, false}, DragMode::Move, true}, // the keys still win over orbit
        {2, {true, true, true}, DragMode::Move, true},
        {3, {true, false, true}, DragMode::LookAround, true},
        {4, {false, false, true}, DragMode::Pan, true},
        {1, {false, false, true}, DragMode::Pan, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDragMode(c.selectionMode, c.keys), c.mode) << c.selectionMode;
        EXPECT_EQ(PressStartsDrag(c.selectionMode, c.keys), c.pressDrags) << c.selectionMode;
    }
}

} // namespace
} // namespace vistrel::testing

namespace vistrel::testing {
namespace {

float Distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Orbit (selection mode 5): the eye turns around the target about the world's Z axis and
// climbs or sinks, keeping its distance; it never passes over the pole.
TEST_F(Drag, OrbitTurnsTheEyeAroundTheTargetWithZUp) {
    Place(100);
    control.setSelectionmode(5);
    struct Case { int dx, dy; float azimuthTurn, elevationTurn; };
    const Case cases[] = {
        {100, 0, -40.0f, 0.0f},  // right: the eye goes left around Z (0.4 degrees a pixel)
        {-50, 0, 20.0f, 0.0f},
        {0, 25, 0.0f, 10.0f},    // down: the eye climbs
    };
    for (const Case& c : cases) {
        const Camera before = DragBy(c.dx, c.dy, kNoKeys);
        const Vec3 was = before.eye - before.target, is = view().eye - view().target;
        EXPECT_EQ(view().target, before.target);
        EXPECT_NEAR(Distance(view().eye, view().target), Distance(before.eye, before.target), 1e-3f);
        const double degrees = 57.2957795130823;
        EXPECT_NEAR((std::atan2(is.y, is.x) - std::atan2(was.y, was.x)) * degrees, c.azimuthTurn, 1e-2);
        const double radius = Distance(view().eye, view().target);
        EXPECT_NEAR((std::asin(is.z / radius) - std::asin(was.z / radius)) * degrees, c.elevationTurn, 1e-2);
    }
    DragBy(0, 10000, kNoKeys); // far past the pole: held just below it
    const Vec3 is = view().eye - view().target;
    EXPECT_NEAR(std::asin(is.z / Distance(view().eye, view().target)) * 57.2957795130823, 89.0, 1e-2);
    EXPECT_GT(std::hypot(is.x, is.y), 0.0f); // still a direction around Z to turn from
}

// The wheel moves the eye along the view direction, a fifth of the way to the target per
// notch, and back as far; it never reaches the target. Without a scene it does nothing.
TEST_F(Drag, TheWheelMovesTheEyeAlongTheViewDirection) {
    const Camera empty = view();
    control.OnMouseWheel(1);
    EXPECT_EQ(view().eye, empty.eye);

    Place(100);
    control.scene().objects.resize(0);
    control.scene().cameras.resize(1); // a scene to look at
    const Camera before = view();
    const float distance = Distance(before.eye, before.target);
    control.OnMouseWheel(1);
    EXPECT_NEAR(Distance(view().eye, view().target), 0.8f * distance, 1e-3f);
    control.OnMouseWheel(-1);
    EXPECT_VEC3_NEAR(view().eye, before.eye, 1e-3f);
    for (int i = 0; i < 100; ++i) control.OnMouseWheel(1);
    EXPECT_GT(Distance(view().eye, view().target), 0.0f);
    EXPECT_EQ(view().target, before.target);
    // The eye stays on the line from the target through where it was.
    const Vec3 along = view().eye - view().target, was = before.eye - before.target;
    EXPECT_NEAR(along.x * was.y - along.y * was.x, 0.0f, 1e-6f);
}

} // namespace
} // namespace vistrel::testing
