// The frame state RenderScene sets, as recorded GL calls and as the state a real
// context is left in: order of the setup, smoothing, projection, and the lights.
#include "viewer/GlRecorder.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestGl.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vistrel {
namespace {

using testing::GlCall;
using testing::GlRecorder;
using testing::OmniLight;
using testing::SpotLight;

// Fixture for the frame setup tests. Each test changes the scene, view or settings, calls
// Render(), and then looks at the result in two ways: the recorder gives the calls and their
// arguments, and the surface's live context gives the state GL ended up in. The second check
// catches values that were sent but not accepted.
class FrameSetupCalls : public ::testing::Test {
protected:
    // A context must be current before anything here draws or queries GL. The size 40 by 30 also
    // fixes the aspect ratio of 4/3 that the projection check expects. The headlight is off so
    // that lights put into the scene take effect.
    void SetUp() override {
        ASSERT_TRUE(surface.MakeCurrent(40, 30)) << surface.error();
        testing::LookFromFront(scene, viewState);
        settings.polymode = kPolyShaded;
        settings.headlight = 0;
    }

    // Clears the recording first, so counts and indices refer to the latest frame alone. The GL
    // context is not reset: its state carries over from one call to the next, and the tests that
    // render several times depend on that.
    void Render() {
        recorder.clear();
        RenderScene(scene, viewState, settings, surface.aspect());
    }

    // Reads the context, not the recording. The numbers are offsets from GL_LIGHT0 in rising
    // order, so {1, 2} means GL_LIGHT1 and GL_LIGHT2.
    std::vector<int> EnabledLights() const {
        std::vector<int> on;
        GLint maxLights = 0;
        TEST_GL(glGetIntegerv)(GL_MAX_LIGHTS, &maxLights);
        for (int i = 0; i < maxLights; ++i) {
            if (TEST_GL(glIsEnabled)(static_cast<GLenum>(GL_LIGHT0 + i))) on.push_back(i);
        }
        return on;
    }

    OffscreenSurface surface;
    Scene scene;
    ViewState viewState;
    DisplaySettings settings;
    GlRecorder recorder;
};

TEST_F(FrameSetupCalls, SetsTheFrameInItsFixedOrder) {
    scene.background = {0.25f, 0.5f, 0.75f};
    // Drops the fixture's shaded mode and switched-off headlight in favour of the defaults. The
    // list below therefore has the textured mode's calls and ends with GL_LIGHT2, the first light
    // disabled when the headlight takes GL_LIGHT1.
    settings = DisplaySettings{};
    settings.textureinterpolation = 1;
    settings.antialiase = 1; // no effect in the textured mode
    viewState.zNear = 0.5f;
    viewState.zFar = 20.0f;
    Render();

    // Only the start of the frame is listed; calls after the last entry are not compared. The long
    // ambient value is 0.3f widened to double.
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {"glClearColor", {0.25, 0.5, 0.75, 1}},
        {"glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}},
        {"glDisable", {GL_POINT_SMOOTH}},
        {"glDisable", {GL_LINE_SMOOTH}},
        {"glDisable", {GL_BLEND}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
        {"glEnable", {GL_CULL_FACE}},
        {"glEnable", {GL_DITHER}},
        {"glPolygonMode", {GL_FRONT_AND_BACK, GL_FILL}},
        {"glShadeModel", {GL_SMOOTH}},
        {"glEnable", {GL_TEXTURE_2D}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}},
        {"glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}},
        {"glMatrixMode", {GL_PROJECTION}},
        {"glLoadIdentity", {}},
        {"gluPerspective", {45, 40.0 / 30.0, 0.5, 20}},
        {"glMatrixMode", {GL_MODELVIEW}},
        {"glLoadIdentity", {}},
        {"gluLookAt", {0, -4, 0, 0, 0, 0, 0, 0, 1}},
        {"glEnable", {GL_DEPTH_TEST}},
        {"glEnable", {GL_LIGHTING}},
        {"glLightModeli", {GL_LIGHT_MODEL_TWO_SIDE, 1}},
        {"glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.30000001192092896, 0.30000001192092896, 0.30000001192092896, 1}},
        {"glDisable", {GL_LIGHT2}},
    };
    const auto& calls = recorder.calls();
    ASSERT_GE(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].name, expected[i].first) << "call " << i << "\n" << recorder.Listing();
        ASSERT_EQ(calls[i].args.size(), expected[i].second.size()) << "call " << i << " " << calls[i].name;
        for (size_t a = 0; a < calls[i].args.size(); ++a) {
            // Both sides are narrowed to float because some values, such as the aspect ratio
            // 40/30, may have passed through float on the way and would differ from the double
            // literal.
            EXPECT_FLOAT_EQ(static_cast<float>(calls[i].args[a]), static_cast<float>(expected[i].second[a]))
                << "call " << i << " " << calls[i].name << " argument " << a;
        }
    }
}

TEST_F(FrameSetupCalls, SmoothingOnlyForPointsAndLines) {
    struct Case {
        int32_t polymode;
        int32_t antialiase;
        bool smooth;
    };
    // The -1 row shows that a mode given as a bare number, not one of the named ones, is smoothed
    // like points and lines. The smooth cases come first in the shared context, so the later ones
    // pass only if smoothing and blending are actively switched off again.
    const Case cases[] = {{kPolyPoints, 1, true}, {kPolyWireframe, 1, true}, {-1, 1, true},
                          {kPolyShaded, 1, false}, {kPolyTextured, 1, false}, {kPolyPoints, 0, false}};
    for (const Case& c : cases) {
        settings.polymode = c.polymode;
        settings.antialiase = c.antialiase;
        Render();
        SCOPED_TRACE(::testing::Message() << "polymode " << c.polymode << " antialiase " << c.antialiase);
        for (const GLenum capability : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_BLEND}) {
            EXPECT_EQ(TEST_GL(glIsEnabled)(capability) == GL_TRUE, c.smooth) << capability;
        }
        EXPECT_EQ(recorder.count("glBlendFunc"), c.smooth ? 1 : 0);
        if (c.smooth) {
            EXPECT_EQ(recorder.matching("glBlendFunc")[0].args,
                      std::vector<double>({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
        }
    }
}

TEST_F(FrameSetupCalls, UnlitModesDrawInTheInverseOfTheBackgroundWithoutLights) {
    scene.background = {0.25f, 0.5f, 1.0f};
    // With a light in the scene, the absence of light calls below is due to the draw mode and not
    // to an empty light list.
    scene.lights.push_back(OmniLight({0, -3, 0}, {1, 1, 1}));
    for (const int32_t polymode : {kPolyPoints, kPolyWireframe}) {
        settings.polymode = polymode;
        Render();
        ASSERT_EQ(recorder.count("glColor3f"), 1);
        // Each channel is one minus the background: 0.25 gives 0.75, 0.5 gives 0.5 and 1 gives 0.
        EXPECT_EQ(recorder.matching("glColor3f")[0].args, std::vector<double>({0.75, 0.5, 0.0}));
        EXPECT_GE(recorder.find("glDisable", {GL_LIGHTING}), 0);
        EXPECT_EQ(recorder.count("glLightfv") + recorder.count("glLightf") + recorder.count("glLightModelfv"), 0);
        EXPECT_FALSE(TEST_GL(glIsEnabled)(GL_LIGHTING));
    }
}

TEST_F(FrameSetupCalls, SpotCutoffFromTheFalloffCosine) {
    struct Case {
        float cosFalloff;
        float degrees;
    };
    // The angle is the arc cosine in degrees, so 0.5 gives 60. GL accepts cut-offs from 0 to 90 or
    // exactly 180, so the 120 degrees of -0.5 cannot be passed on and becomes 180.
    const Case cases[] = {{0.5f, 60.0f}, {1.0f, 0.0f}, {0.0f, 90.0f},
                          {-0.5f, 180.0f},  // wider than a hemisphere: GL knows only "no cut-off"
                          {1.5f, 0.0f},     // outside the cosine's range: held to it
                          {-2.0f, 180.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(SpotCutoffDegrees(c.cosFalloff), c.degrees, 1e-4) << c.cosFalloff;
    }
    // NaN needs its own check because comparisons with it are false, so an ordinary range clamp
    // may let it through.
    EXPECT_EQ(SpotCutoffDegrees(std::numeric_limits<float>::quiet_NaN()), 180.0f) << "never a NaN angle";
}

// Scene light 0 goes to GL_LIGHT1 and scene light 1 to GL_LIGHT2. The fourth position component of
// 1 makes a light positional; 0 would make it directional.
TEST_F(FrameSetupCalls, SceneLightsAreAllPositionalAndOnlySpotsGetACone) {
    scene.lights.push_back(SpotLight({0, -3, 1}, {0, 0, 0}, {1, 0.5f, 0.25f}, 0.5f));
    Light omni = OmniLight({2, -2, 0}, {0, 1, 0});
    omni.direction = {std::nanf(""), 0, 0}; // an omni light's spot fields are never read
    scene.lights.push_back(omni);
    Render();

    const Light& spot = scene.lights[0];
    EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_POSITION})[0].args,
              std::vector<double>({GL_LIGHT1, GL_POSITION, 0, -3, 1, 1}));
    EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_DIFFUSE})[0].args,
              std::vector<double>({GL_LIGHT1, GL_DIFFUSE, 1, 0.5, 0.25, 1}));
    EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_SPECULAR})[0].args,
              std::vector<double>({GL_LIGHT1, GL_SPECULAR, 1, 0.5, 0.25, 1}));
    EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_SPOT_DIRECTION})[0].args,
              std::vector<double>({GL_LIGHT1, GL_SPOT_DIRECTION, spot.direction.x, spot.direction.y, spot.direction.z}));
    EXPECT_FLOAT_EQ(static_cast<float>(recorder.matching("glLightf", {GL_LIGHT1, GL_SPOT_CUTOFF})[0].arg(2)), 60.0f);

    EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT2, GL_POSITION})[0].args,
              std::vector<double>({GL_LIGHT2, GL_POSITION, 2, -2, 0, 1}));
    EXPECT_TRUE(recorder.matching("glLightfv", {GL_LIGHT2, GL_SPOT_DIRECTION}).empty());
    // The omni light's 180 is sent explicitly. A GL light keeps its cut-off between frames, so one
    // that had served as a spot would otherwise keep its cone.
    EXPECT_EQ(recorder.matching("glLightf", {GL_LIGHT2, GL_SPOT_CUTOFF})[0].arg(2), 180.0);
    EXPECT_EQ(recorder.count("glLightf"), 2) << "no exponent or attenuation is set";

    GLfloat cutoff = 0;
    // GL ignores an out-of-range cut-off and keeps the old value, initially 180, so reading back
    // 60 proves that the call took effect.
    TEST_GL(glGetLightfv)(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 60.0f) << "GL accepted the cut-off";
    EXPECT_EQ(EnabledLights(), std::vector<int>({1, 2}));
}

TEST_F(FrameSetupCalls, UsesAtMostOneLightFewerThanGlOffersFromLightOne) {
    GLint maxLights = 0;
    TEST_GL(glGetIntegerv)(GL_MAX_LIGHTS, &maxLights);
    // Two more lights than GL offers. Each has its own index as its x position, which lets the
    // check at the end tell which scene light reached which GL light.
    for (int i = 0; i < maxLights + 2; ++i) scene.lights.push_back(OmniLight({float(i), -3, 0}, {0.1f, 0.1f, 0.1f}));
    Render();

    EXPECT_GE(recorder.find("glGetIntegerv", {GL_MAX_LIGHTS}), 0);
    std::vector<int> expected;
    for (int i = 1; i < maxLights; ++i) expected.push_back(i);
    EXPECT_EQ(EnabledLights(), expected);
    // An omni light takes three glLightfv calls: position, diffuse and specular. With 8 GL lights,
    // 7 are used, which makes 21 calls.
    EXPECT_EQ(static_cast<int>(recorder.matching("glLightfv").size()), 3 * (maxLights - 1));
    // Scene light i sits at GL_LIGHT1 + i.
    const auto last = recorder.matching("glLightfv", {double(GL_LIGHT0 + maxLights - 1), GL_POSITION});
    ASSERT_EQ(last.size(), 1u);
    // With 8 GL lights, the last is GL_LIGHT7 and holds scene light 6, hence maxLights - 2.
    EXPECT_EQ(last[0].arg(2), maxLights - 2);
}

TEST_F(FrameSetupCalls, HeadlightSitsAtTheEyeAndFollowsTheView) {
    settings.headlight = 1;
    // This light is red while the headlight is white, so the colour checks below would show it if
    // it were used.
    scene.lights.push_back(OmniLight({0, -3, 0}, {1, 0, 0})); // not used under the headlight
    for (const Vec3 eye : {Vec3{0, -4, 0}, Vec3{3, -2, 5}}) {
        scene.view.eye = eye;
        UpdateFrame(scene.view);
        Render();
        std::vector<double> disabled;
        for (const GlCall& call : recorder.matching("glDisable")) {
            // glDisable also switches off other capabilities, so only arguments in the light range
            // are kept.
            if (call.arg(0) >= GL_LIGHT0 && call.arg(0) <= GL_LIGHT7) disabled.push_back(call.arg(0) - GL_LIGHT0);
        }
        EXPECT_EQ(disabled, std::vector<double>({2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_POSITION})[0].args,
                  std::vector<double>({GL_LIGHT1, GL_POSITION, eye.x, eye.y, eye.z, 1}));
        EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_DIFFUSE})[0].args,
                  std::vector<double>({GL_LIGHT1, GL_DIFFUSE, 1, 1, 1, 1}));
        EXPECT_EQ(recorder.matching("glLightfv", {GL_LIGHT1, GL_SPECULAR})[0].args,
                  std::vector<double>({GL_LIGHT1, GL_SPECULAR, 1, 1, 1, 1}));
        EXPECT_EQ(recorder.matching("glLightf", {GL_LIGHT1, GL_SPOT_CUTOFF})[0].arg(2), 180.0);
        EXPECT_EQ(EnabledLights(), std::vector<int>({1}));
    }
}

TEST_F(FrameSetupCalls, LightsOfAnEarlierFrameDoNotShineIntoTheNext) {
    GLint maxLights = 0;
    TEST_GL(glGetIntegerv)(GL_MAX_LIGHTS, &maxLights);
    for (int i = 0; i < maxLights; ++i) scene.lights.push_back(OmniLight({0, -3, 0}, {0.2f, 0.2f, 0.2f}));
    Render();
    ASSERT_EQ(static_cast<int>(EnabledLights().size()), maxLights - 1);

    // Seven lights were on before, so lights 3 to 7 must be disabled explicitly for only 1 and 2
    // to remain.
    scene.lights.resize(2); // a new scene with fewer lights, same context
    Render();
    EXPECT_EQ(EnabledLights(), std::vector<int>({1, 2}));

    scene.lights.clear(); // only the global ambient remains
    Render();
    EXPECT_TRUE(EnabledLights().empty());
    EXPECT_GE(recorder.find("glDisable", {GL_LIGHT1}), 0);
}

// Matching on GL_LIGHT0 alone covers whatever parameter is set on it. Light zero differs from the
// others in GL: its default diffuse and specular colours are white, so merely enabling it would
// add light to the scene.
TEST_F(FrameSetupCalls, NoFrameEverEnablesLightZero) {
    scene.lights.push_back(OmniLight({0, -3, 0}, {1, 1, 1}));
    for (const int32_t headlight : {0, 1}) {
        for (const int32_t polymode : {kPolyPoints, kPolyShaded, kPolyTextured}) {
            settings.headlight = headlight;
            settings.polymode = polymode;
            Render();
            EXPECT_TRUE(recorder.matching("glEnable", {GL_LIGHT0}).empty());
            EXPECT_TRUE(recorder.matching("glLightfv", {GL_LIGHT0}).empty());
            EXPECT_FALSE(TEST_GL(glIsEnabled)(GL_LIGHT0));
        }
    }
}

TEST_F(FrameSetupCalls, DrawsObjectsFromTheHeadOfTheList) {
    testing::AddGrid(scene, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1); // first in the file
    testing::AddGrid(scene, {5, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1); // read last: the head
    settings.polymode = kPolyPoints;
    Render();
    const auto& points = recorder.corners();
    // Each one-cell grid gives four corners. The grid added last is drawn first, so corners 0 to 3
    // belong to the one starting at x = 5 and corner 4 opens the one at x = 0.
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].position[0], 5.0);
    EXPECT_EQ(points[4].position[0], 0.0);
}

} // namespace
} // namespace vistrel
