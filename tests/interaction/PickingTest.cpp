// Clicks on a painted control: GL selection finds the nearest face under the pixel,
// a selection-mode click names its material, and a glide click moves the view in front
// of the picked point over `lookatdurationms`, stepped by timer 1.

#include "control/VistrelCtrl.h"
#include "interaction/InteractionState.h"
#include "raytrace/FaceIntersection.h"
#include "support/ScriptedHost.h"
#include "viewer/TestScenes.h"
#include "support/VectorChecks.h"

#include <gtest/gtest.h>

namespace vistrel::testing {
namespace {

using Keys = CVistrelCtrl::KeyModifiers;

constexpr int kWidth = 200;
constexpr int kHeight = 150;
// 200 / 2 = 100 and 150 / 2 = 75. A click here looks down the view axis only to within about a
// pixel, so the tests compare the picked point with a tolerance.
constexpr int kCentreX = kWidth / 2;
constexpr int kCentreY = kHeight / 2;

// Quads in planes y = constant, seen from the eye at (0, -4, 0) looking along +Y.
struct Picking : ::testing::Test {
    // The host is declared before the control because the control is built on it: members are
    // constructed in this order and destroyed in reverse, so the host outlives its user.
    ScriptedHost host;
    CVistrelCtrl control{host};

    Scene& scene() { return control.scene(); }
    const Camera& view() { return control.scene().view; }

    uint16_t Material(const std::string& name) {
        const uint16_t index = AddMaterial(scene(), {0.8f, 0.8f, 0.8f});
        scene().materials[index].name = name;
        return index;
    }
    // A 2 x 2 quad in the plane y = planeY, its front towards the eye or away from it.
    void Quad(float planeY, uint16_t material, bool facesEye = true) {
        // Swapping the two edge vectors turns the quad round without moving it. (2,0,0) x (0,0,2)
        // = (0,-4,0) points along -Y, to the eye at y = -4; the other order gives +Y.
        const Vec3 corner{-1, planeY, -1};
        if (facesEye)
            AddGrid(scene(), corner, {2, 0, 0}, {0, 0, 2}, 1, 1, material);
        else
            AddGrid(scene(), corner, {0, 0, 2}, {2, 0, 0}, 1, 1, material);
    }
    // Puts the eye back at distance 4 and paints, so a loop that calls it starts every pass from
    // the same view. Call it after building the scene, since clicks act on what was painted.
    void PaintFromFront() {
        scene().center = {0, 0, 0};
        scene().size = 10.0f;
        control.SetView({0, -4, 0}, {0, 0, 0});
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and its later checks may fail as well.
        ASSERT_TRUE(control.OnDraw(kWidth, kHeight)) << (host.errors.empty() ? "" : host.errors.back());
    }
    int32_t Selected() const { return control.interaction().selectedMaterial; }
    // Reads the glide state from the host's timers rather than from the control. A timer with the
    // glide's id but another interval counts as not running.
    bool GlideRunning() const {
        for (const auto& [id, interval] : host.timers)
            if (id == kGlideTimerId) return interval == kGlideTimerPeriodMs;
        return false;
    }
};

TEST_F(Picking, TheNearerOfTwoOverlappingFacesWinsWhateverTheDrawOrder) {
    for (const bool nearerDrawnFirst : {true, false}) {
        SCOPED_TRACE(nearerDrawnFirst);
        // The control keeps using this same host object, so assigning a fresh one over it empties
        // the status lines and timers under the control. Without it the second pass would find two
        // status lines.
        host = ScriptedHost{};
        ClearScene(scene());
        scene().materials.clear();
        const uint16_t farMaterial = Material("far wall");
        const uint16_t nearMaterial = Material("near wall");
        // The object added last heads the draw list.
        if (nearerDrawnFirst) {
            Quad(1.0f, farMaterial);
            Quad(-1.0f, nearMaterial);
        } else {
            Quad(-1.0f, nearMaterial);
            Quad(1.0f, farMaterial);
        }
        PaintFromFront();
        control.setSelectionmode(1);
        control.OnLButtonDown(kCentreX, kCentreY, {});
        EXPECT_EQ(Selected(), nearMaterial);
        ASSERT_EQ(host.statusLines.size(), 1u);
        EXPECT_NE(host.statusLines[0].find("near wall"), std::string::npos) << host.statusLines[0];
        EXPECT_FALSE(GlideRunning());
    }
}

// More faces under the pixel than the first selection buffer has room for (100 hits):
// the nearest is still found, wherever it sits in the draw order.
TEST_F(Picking, TheNearestFaceIsFoundWhenMoreThanAHundredFacesMeetThePixel) {
    const uint16_t wallMaterial = Material("stacked wall");
    const uint16_t nearMaterial = Material("nearest wall");
    constexpr int kWalls = 150; // two faces each, both under the centre pixel's diagonal
    for (int wall = 0; wall < kWalls; ++wall) {
        const bool nearest = wall == kWalls / 2;
        Quad(nearest ? -1.0f : 0.01f * static_cast<float>(wall), nearest ? nearMaterial : wallMaterial);
    }
    PaintFromFront();
    control.setSelectionmode(1);
    control.OnLButtonDown(kCentreX, kCentreY, {});
    EXPECT_EQ(Selected(), nearMaterial);
    ASSERT_EQ(host.statusLines.size(), 1u);
    EXPECT_NE(host.statusLines[0].find("nearest wall"), std::string::npos) << host.statusLines[0];
}

// The Materials dialog opens (without the property) on the material of the face under
// the cursor.
TEST_F(Picking, AMaterialClickShowsThePickedMaterialInTheMaterialsDialog) {
    scene().materials.clear();
    const uint16_t nearMaterial = Material("zinc");
    const uint16_t farMaterial = Material("alpha");
    Quad(-1.0f, nearMaterial);
    Quad(1.0f, farMaterial);
    PaintFromFront();
    control.setSelectionmode(1);
    control.OnLButtonDown(kCentreX, kCentreY, {});
    ASSERT_NE(control.materialsDialog(), nullptr);
    EXPECT_EQ(control.materialsDialog()->currentMaterial(), nearMaterial); // not "alpha", the list's first
    EXPECT_FALSE(control.dialogmaterial());
}

// The quad turned away is the nearer one, at y = -1. With culling on, the click goes through it to
// the wall at y = 1; with culling off, its back is hit first. The two passes expect different
// materials, so a selection left over from the first cannot satisfy the second.
TEST_F(Picking, ACulledBackFaceCannotBePickedTheFaceBehindItCan) {
    const uint16_t frontMaterial = Material("behind");
    const uint16_t backMaterial = Material("turned away");
    Quad(1.0f, frontMaterial);
    Quad(-1.0f, backMaterial, /*facesEye=*/false);
    control.setSelectionmode(1);
    for (const auto& [culling, expected] : {std::pair{true, frontMaterial}, std::pair{false, backMaterial}}) {
        control.setBackfaceculling(culling);
        PaintFromFront();
        control.OnLButtonDown(kCentreX, kCentreY, {});
        EXPECT_EQ(Selected(), expected) << "culling " << culling;
    }
}

TEST_F(Picking, ClicksOnTheBackgroundOrBeforeTheFirstPaintDoNothing) {
    Quad(0.0f, Material("wall"));
    scene().size = 10.0f;
    control.SetView({0, -4, 0}, {0, 0, 0});
    control.OnLButtonDown(kCentreX, kCentreY, {}); // not painted yet
    EXPECT_FALSE(GlideRunning());

    PaintFromFront();
    const Camera before = view();
    for (const int32_t mode : {0, 1}) {
        control.setSelectionmode(mode);
        control.OnLButtonDown(2, 2, {}); // the quad covers the middle only
        control.OnMButtonDown(2, 2, {});
        control.OnRButtonDown(kWidth - 3, kHeight - 3, {});
    }
    EXPECT_FALSE(GlideRunning());
    EXPECT_TRUE(host.statusLines.empty());
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(control.materialsDialog(), nullptr);
    host.AdvanceClock(2000);
    EXPECT_VEC3_NEAR(view().eye, before.eye, 0.0f);
}

TEST_F(Picking, SelectionModesOtherThanZeroGlideOnNoButton) {
    Quad(0.0f, Material("wall"));
    PaintFromFront();
    for (const int32_t mode : {1, 2, 3, 4, 5}) {
        control.setSelectionmode(mode);
        control.OnMButtonDown(kCentreX, kCentreY, {});
        control.OnRButtonDown(kCentreX, kCentreY, {});
        // The left button is tried in mode 5 only: in mode 1 it selects a material, which would
        // break the check for -1 after the loop.
        if (mode == 5) control.OnLButtonDown(kCentreX, kCentreY, {});
        EXPECT_FALSE(GlideRunning()) << mode;
    }
    EXPECT_EQ(Selected(), -1);
}

// Each button glides the eye to its multiple of the picked point's distance (4 units),
// in front of the face along its normal turned to the viewer, back faces included.
TEST_F(Picking, EachButtonGlidesToItsDistanceInFrontOfThePickedPoint) {
    control.setBackfaceculling(false);
    struct Case {
        const char* button;
        bool facesEye;
        float endY;
    } cases[] = {{"left", true, -2.0f}, {"middle", true, -4.0f}, {"right", true, -8.0f}, {"left", false, -2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.facesEye ? "" : ", back face"));
        ClearScene(scene());
        Quad(0.0f, Material("wall"), c.facesEye);
        PaintFromFront();
        const std::string button = c.button;
        if (button == "left") control.OnLButtonDown(kCentreX, kCentreY, {});
        if (button == "middle") control.OnMButtonDown(kCentreX, kCentreY, {});
        if (button == "right") control.OnRButtonDown(kCentreX, kCentreY, {});
        ASSERT_TRUE(GlideRunning());
        host.AdvanceClock(1020); // 34 ticks
        EXPECT_FALSE(GlideRunning());
        EXPECT_VEC3_NEAR(view().target, (Vec3{0, 0, 0}), 0.05f); // the picked point, near the middle
        EXPECT_NEAR(view().eye.y, c.endY, 1e-3f);
        EXPECT_NEAR(view().eye.x, view().target.x, 1e-4f);
        EXPECT_NEAR(view().eye.z, view().target.z, 1e-4f);
    }
}

TEST_F(Picking, TheGlideTakesThirtyFourTicksTheLastOfTenMilliseconds) {
    Quad(0.0f, Material("wall"));
    PaintFromFront();
    ASSERT_EQ(control.lookatdurationms(), 1000);
    control.OnLButtonDown(kCentreX, kCentreY, {});
    const Vec3 start = view().eye;
    int ticks = 0;
    // The limit of 100 keeps a glide that never stops its timer from hanging the test.
    while (GlideRunning() && ticks < 100) {
        const int32_t before = control.interaction().glideRemainingMs;
        const int invalidations = host.invalidations;
        host.AdvanceClock(30);
        ++ticks;
        // 33 ticks of 30 ms use up 990 of the 1000 ms, and the 34th takes the 10 that are left.
        EXPECT_EQ(before - control.interaction().glideRemainingMs, ticks < 34 ? 30 : 10);
        EXPECT_EQ(host.invalidations, invalidations + 1); // one SetView per tick
        if (ticks == 17) {
            // 17 ticks are 510 ms, so the eye has covered 0.51 of its 2 units: -4 + 1.02 = -2.98.
            EXPECT_NEAR(view().eye.y, start.y + 2.0f * 510.0f / 1000.0f, 1e-3f); // linear in time
        }
    }
    EXPECT_EQ(ticks, 34);
    EXPECT_NEAR(view().eye.y, -2.0f, 1e-3f);
    const int invalidations = host.invalidations;
    host.AdvanceClock(300); // timer 1 is gone: no more steps
    EXPECT_EQ(host.invalidations, invalidations);
}

TEST_F(Picking, AClickDuringAGlideRestartsItFromTheCurrentViewWithTheFullDuration) {
    Quad(0.0f, Material("wall"));
    PaintFromFront();
    control.OnLButtonDown(kCentreX, kCentreY, {}); // towards y = -2
    // Ten ticks, 30% of the way from -4 to -2, which puts the eye at -3.4. The right click then
    // measures 3.4 units to the wall and aims for -6.8.
    host.AdvanceClock(300);
    const float midway = view().eye.y;
    EXPECT_NEAR(midway, -4.0f + 2.0f * 0.3f, 1e-3f);
    ASSERT_TRUE(control.OnDraw(kWidth, kHeight)); // the window repaints between ticks
    control.OnRButtonDown(kCentreX, kCentreY, {}); // from here to double the distance
    EXPECT_EQ(control.interaction().glideRemainingMs, 1000);
    const float distance = -midway;
    host.AdvanceClock(500);
    // 500 ms is no multiple of the 30 ms period, so the progress is worked out from the remaining
    // time instead of the clock. After 16 ticks, for example, it is 0.48 and the eye is at -3.4 -
    // 3.4 * 0.48 = -5.03.
    const float glided = static_cast<float>(1000 - control.interaction().glideRemainingMs) / 1000.0f;
    EXPECT_NEAR(view().eye.y, midway + (-2.0f * distance - midway) * glided, 1e-2f);
    host.AdvanceClock(600);
    EXPECT_FALSE(GlideRunning());
    EXPECT_NEAR(view().eye.y, -2.0f * distance, 1e-2f);
}

TEST_F(Picking, ADurationOfZeroOrBelowLandsAtTheFirstTick) {
    Quad(0.0f, Material("wall"));
    for (const int32_t duration : {0, -40}) {
        SCOPED_TRACE(duration);
        control.setLookatdurationms(duration);
        PaintFromFront();
        control.OnLButtonDown(kCentreX, kCentreY, {});
        // Even with no duration the click itself does not move the view to the end; the timer
        // starts and its first tick does.
        ASSERT_TRUE(GlideRunning());
        host.AdvanceClock(30);
        EXPECT_FALSE(GlideRunning());
        EXPECT_NEAR(view().eye.y, -2.0f, 1e-3f);
        // A step computed as a share of a zero duration could give infinity or NaN, so the
        // coordinates that should barely change are checked too.
        EXPECT_TRUE(std::isfinite(view().eye.x) && std::isfinite(view().target.x));
    }
}

TEST_F(Picking, CtrlDragsNavigateInSelectionModeFiveWhereClicksDoNothing) {
    Quad(0.0f, Material("wall"));
    PaintFromFront();
    control.setSelectionmode(5);
    control.OnLButtonDown(kCentreX, kCentreY, {});
    EXPECT_FALSE(GlideRunning());
    EXPECT_EQ(Selected(), -1);
    control.OnLButtonDown(kCentreX, kCentreY, Keys{false, true, false});
    control.OnMouseMove(kCentreX, kCentreY - 10, Keys{false, true, false});
    // The button is released with no modifier held, as when Ctrl is let go first. Ten pixels
    // upwards move the eye 10 * 10 / 1000 = 0.1, from -4 to -3.9.
    control.OnLButtonUp(kCentreX, kCentreY - 10, {});
    EXPECT_NEAR(view().eye.y, -4.0f + 10.0f * 10.0f / 1000.0f, 1e-4f); // forward
}

} // namespace
} // namespace vistrel::testing
