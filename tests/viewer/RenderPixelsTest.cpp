// Frames rendered by real OSMesa, judged on their pixels. The camera looks along +Y at
// a 2 x 2 quad in the plane y = 0 (see TestScenes.h); on the 64 x 64 surface the quad
// covers about x, y = 13 .. 51 (rows counted from the bottom, as GL stores them).
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>

namespace vistrel {
namespace {

using testing::AddFacingQuad;
using testing::AddGrid;
using testing::AddMaterial;
using testing::AddTexture;
using testing::OmniLight;
using testing::SpotLight;

constexpr int kSize = 64;
constexpr int kCentre = 32;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
    int max() const { return std::max({r, g, b}); }
    int min() const { return std::min({r, g, b}); }
};

// Rounds to the nearest byte, so 0.2 gives 51 and 0.89 (226.95) gives 227. Nothing is clamped, so
// channels must stay within 0 .. 1 to name a colour a pixel can hold.
Rgb ToBytes(Vec3 colour) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(colour.x), byte(colour.y), byte(colour.z)};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// GoogleTest builds a new fixture for each test, so no scene or setting carries over between
// tests. Within one test a setting keeps its value from paint to paint until the test changes it.
class RenderPixels : public ::testing::Test {
protected:
    void SetUp() override {
        testing::LookFromFront(scene, viewState);
        scene.background = {0.2f, 0.4f, 0.6f};
        scene.materials[0].maps[kMapTexture].textureIndex = -1;
        settings.dither = 0; // exact colours
    }

    // One paint, as the control does it.
    void Paint(OffscreenSurface& target, const Scene& what, int width = kSize, int height = kSize) {
        // MakeCurrent comes first, as aspect() has to describe the size asked for here. A failed
        // ASSERT_TRUE leaves only this helper, so the calling test runs on.
        ASSERT_TRUE(target.MakeCurrent(width, height)) << target.error();
        RenderScene(what, viewState, settings, target.aspect());
        target.Finish();
    }
    void Paint() { Paint(surface, scene); }

    static Rgb At(const OffscreenSurface& target, int x, int y) {
        const uint8_t* p = target.pixelAt(x, y);
        return {p[0], p[1], p[2]};
    }
    Rgb At(int x, int y) const { return At(surface, x, y); }

    // Whether some pixel within `radius` of (x, y) has exactly this colour.
    bool FoundNear(int x, int y, int radius, const Rgb& colour) const {
        // Searches a square of side 2 x radius + 1, nine pixels for radius 1, because a projected
        // corner may land on either side of a pixel border. The whole square must lie on the
        // surface.
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (At(x + dx, y + dy) == colour) return true;
            }
        }
        return false;
    }

    int CountPixels(const std::function<bool(const Rgb&)>& matches) const {
        int total = 0;
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) total += matches(At(x, y)) ? 1 : 0;
        }
        return total;
    }

    // Returns a copy, so the picture of one paint can still be compared after the next has drawn
    // over the surface.
    std::vector<uint8_t> Picture() const {
        return std::vector<uint8_t>(surface.pixels(), surface.pixels() + surface.pixelBytes());
    }

    Rgb Background() const { return ToBytes(scene.background); }
    // For the background (51, 102, 153) this is (204, 153, 102): no channel agrees, so exact
    // comparison tells the two apart.
    Rgb Inverse() const { return ToBytes(Vec3{1, 1, 1} - scene.background); }

    OffscreenSurface surface;
    Scene scene;
    ViewState viewState;
    DisplaySettings settings;
};

// One cell has only corners, sides and a diagonal to show. Every corner must appear in both modes;
// the middle of a side tells them apart, since no vertex lies there.
TEST_F(RenderPixels, PointsAndLinesInTheInverseOfTheBackground) {
    AddFacingQuad(scene);
    for (const int32_t polymode : {kPolyPoints, kPolyWireframe}) {
        settings.polymode = polymode;
        Paint();
        SCOPED_TRACE(::testing::Message() << "polymode " << polymode);
        // At distance 4 with a 45 degree field of view, 32 pixels span 4 x tan(22.5) = 1.66 units,
        // so a corner 1 unit out lands 19.3 pixels from the middle, at 12.7 or 51.3.
        for (const auto& [x, y] : {std::pair{13, 13}, std::pair{51, 13}, std::pair{13, 51}, std::pair{51, 51}}) {
            EXPECT_TRUE(FoundNear(x, y, 1, Inverse())) << "corner " << x << ", " << y;
        }
        EXPECT_EQ(At(40, 24), Background()) << "inside a triangle nothing is filled";
        const bool edgeDrawn = FoundNear(kCentre, 13, 1, Inverse());
        EXPECT_EQ(edgeDrawn, polymode == kPolyWireframe) << "the middle of the bottom edge";
        EXPECT_EQ(CountPixels([&](const Rgb& c) { return c != Background() && c != Inverse(); }), 0);
    }
}

TEST_F(RenderPixels, ShadedFacesAreLitAndUnknownModesOnlyClear) {
    AddFacingQuad(scene, 8);
    settings.polymode = kPolyShaded;
    Paint();
    // Ambient 0.3 x 0.3 plus diffuse 0.8 facing the headlight head-on.
    EXPECT_TRUE(Near(At(kCentre, kCentre), ToBytes({0.89f, 0.89f, 0.89f}), 3)) << At(kCentre, kCentre);
    EXPECT_EQ(At(2, 2), Background());

    // The first of these frames follows a shaded one on the same surface, so a clean background
    // shows that the clear took place as well as that the quad was not drawn.
    for (const int32_t polymode : {4, 7, -1}) {
        settings.polymode = polymode;
        Paint();
        EXPECT_EQ(CountPixels([&](const Rgb& c) { return c != Background(); }), 0) << "polymode " << polymode;
    }
}

TEST_F(RenderPixels, TexturedFacesShowTheTextureAndAMissingOneDrawsUntextured) {
    AddFacingQuad(scene, 4);
    // 2 x 2 texels: red, green / blue, white.
    const std::vector<uint8_t> checker = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    AddTexture(scene, 0, 2, 2, checker);
    settings.polymode = kPolyTextured;
    Paint();
    std::set<std::string> seen;
    // Columns and rows 22 and 42 lie about a quarter and three quarters of the way across the
    // quad, in the middle of the texels and away from the borders between colours.
    for (const auto& [x, y] : {std::pair{22, 22}, std::pair{42, 22}, std::pair{22, 42}, std::pair{42, 42}}) {
        const Rgb c = At(x, y);
        if (c.min() > 150) {
            seen.insert("white");
        } else if (c.r > 150 && c.g < 60 && c.b < 60) {
            seen.insert("red");
        } else if (c.g > 150 && c.r < 60 && c.b < 60) {
            seen.insert("green");
        } else if (c.b > 150 && c.r < 60 && c.g < 60) {
            seen.insert("blue");
        }
    }
    // Four samples must give four different names, so each texel fills one quadrant; which colour
    // appears in which quadrant is not checked.
    EXPECT_EQ(seen, std::set<std::string>({"red", "green", "blue", "white"}));

    settings.polymode = kPolyShaded;
    Paint();
    const std::vector<uint8_t> untextured = Picture();
    settings.polymode = kPolyTextured;

    scene.textures[0].glPixels.clear(); // still downloading
    // Texture objects are kept across frames and refreshed when a texture is marked as changed, so
    // clearing the pixels alone is not enough to announce the change.
    scene.textures[0].MarkGlCopyChanged();
    Paint();
    EXPECT_EQ(Picture(), untextured) << "a texture still missing draws lit and untextured";

    scene.textures[0].glPixels = checker; // complete at the next paint
    scene.textures[0].MarkGlCopyChanged();
    Paint();
    EXPECT_NE(Picture(), untextured);

    // Only texture 0 exists, so index 5 lies past the end and has to count as no texture, just
    // like -1.
    scene.materials[0].maps[kMapTexture].textureIndex = 5; // names no texture
    Paint();
    EXPECT_EQ(Picture(), untextured);
}

// The single byte 128 serves all three channels and scales the lit 0.89 to about 0.447, which is
// 114 as a byte.
TEST_F(RenderPixels, GreyTexturesModulateTheLitColour) {
    AddFacingQuad(scene, 4);
    AddTexture(scene, 0, 1, 1, {128}, 1);
    settings.polymode = kPolyTextured;
    Paint();
    const Rgb c = At(kCentre, kCentre);
    EXPECT_TRUE(Near(c, ToBytes({0.89f * 128 / 255, 0.89f * 128 / 255, 0.89f * 128 / 255}), 3)) << c;
}

TEST_F(RenderPixels, SmoothShadingBlendsVertexNormalsFlatUsesTheFaceNormal) {
    MeshObject& quad = AddFacingQuad(scene);
    // Only the vertex normals change; the face normals computed by AddGrid still point at the
    // camera. (0.9, -0.4, 0) normalizes to about (0.91, -0.41, 0), so the right corners catch less
    // than half the diffuse light.
    for (Vertex* vertex : quad.vertices) { // left corners face the eye, right ones lean away
        vertex->normal = vertex->position.x < 0 ? Vec3{0, -1, 0} : Vec3{0.9f, -0.4f, 0};
        Normalize(vertex->normal);
    }
    settings.polymode = kPolyShaded;
    // Points inside the lower-right triangle, from its middle to near its corners.
    const std::pair<int, int> samples[] = {{38, 26}, {48, 16}, {48, 44}, {22, 16}, {44, 30}};
    for (const int32_t shademode : {0, 1}) {
        settings.shademode = shademode;
        Paint();
        int lowest = 255, highest = 0;
        for (const auto& [x, y] : samples) {
            lowest = std::min(lowest, At(x, y).r);
            highest = std::max(highest, At(x, y).r);
        }
        if (shademode == 0) {
            EXPECT_LE(highest - lowest, 1) << "flat: one colour per face";
        } else {
            EXPECT_GE(highest - lowest, 10) << "smooth: colours follow the vertex normals";
        }
    }
}

TEST_F(RenderPixels, HeadlightOrSceneLights) {
    AddFacingQuad(scene, 8);
    settings.polymode = kPolyShaded;
    const Rgb ambientOnly = ToBytes({0.09f, 0.09f, 0.09f}); // 0.3 global x 0.3 material
    struct Case {
        const char* what;
        int32_t headlight;
        std::vector<Light> lights;
        Rgb expected;
    };
    // A lit channel is 0.09 + 0.8 = 0.89 and an unlit one stays at 0.09, so the red light gives
    // (227, 23, 23) and adding the blue one raises only blue. The light at y = 3 stands behind a
    // quad that faces -Y, so the side in view gets only the ambient part.
    const Case cases[] = {
        {"headlight, scene light ignored", 1, {OmniLight({0, -3, 0}, {1, 0, 0})}, ToBytes({0.89f, 0.89f, 0.89f})},
        {"red scene light in front", 0, {OmniLight({0, -3, 0}, {1, 0, 0})}, ToBytes({0.89f, 0.09f, 0.09f})},
        {"red and blue scene lights", 0, {OmniLight({0, -3, 0}, {1, 0, 0}), OmniLight({0, -2, 0}, {0, 0, 1})},
         ToBytes({0.89f, 0.09f, 0.89f})},
        {"light behind the quad", 0, {OmniLight({0, 3, 0}, {1, 1, 1})}, ambientOnly},
        {"no lights at all", 0, {}, ambientOnly},
    };
    for (const Case& c : cases) {
        scene.lights = c.lights;
        settings.headlight = c.headlight;
        Paint();
        EXPECT_TRUE(Near(At(kCentre, kCentre), c.expected, 3)) << c.what << ": " << At(kCentre, kCentre);
    }
}

TEST_F(RenderPixels, SpotLightsLightOnlyInsideTheirCone) {
    // GL lights vertices and blends between them, so the grid has to be fine. From 3 units away a
    // 10 degree cone has a radius of 0.53, while the corners of a single cell lie 1.41 from the
    // centre: all would be dark, and the centre with them. With 32 cells there is a vertex about
    // every 1.2 pixels.
    AddFacingQuad(scene, 32);
    settings.polymode = kPolyShaded;
    settings.headlight = 0;
    const Rgb ambientOnly = ToBytes({0.09f, 0.09f, 0.09f});
    // (18, 18) lies about 21 degrees off the spot's axis, the centre on it.
    struct Case {
        const char* what;
        Light light;
        bool edgeLit;
    };
    // The falloff is the cosine of the angle between the axis and the cone's edge, so a larger
    // value means a narrower cone: about 0.985 for 10 degrees, 0.5 for 60.
    const Case cases[] = {
        {"narrow spot (10 degrees)", SpotLight({0, -3, 0}, {0, 0, 0}, {1, 1, 1}, std::cos(10.0f * 0.0174533f)), false},
        {"wide spot (cosFalloff 0.5: 60 degrees)", SpotLight({0, -3, 0}, {0, 0, 0}, {1, 1, 1}, 0.5f), true},
        {"omni light", OmniLight({0, -3, 0}, {1, 1, 1}), true},
    };
    for (const Case& c : cases) {
        scene.lights = {c.light};
        Paint();
        EXPECT_GT(At(kCentre, kCentre).r, 200) << c.what;
        const Rgb edge = At(18, 18);
        if (c.edgeLit) {
            EXPECT_GT(edge.r, 150) << c.what << ": " << edge;
        } else {
            EXPECT_TRUE(Near(edge, ambientOnly, 2)) << c.what << ": " << edge;
        }
    }
}

// Swapping the two sides of the facing quad turns its front away: Cross((0, 0, 2), (2, 0, 0)) is
// (0, 4, 0), pointing along +Y, while the camera stands on -Y.
TEST_F(RenderPixels, BackFacesAreCulledOnlyWhenAsked) {
    // Wound clockwise as the camera sees it: the camera looks at its back.
    AddGrid(scene, {-1, 0, -1}, {0, 0, 2}, {2, 0, 0}, 4, 4);
    settings.polymode = kPolyShaded;
    settings.backfaceculling = 1;
    Paint();
    EXPECT_EQ(At(kCentre, kCentre), Background());

    settings.backfaceculling = 0;
    Paint();
    EXPECT_TRUE(Near(At(kCentre, kCentre), ToBytes({0.89f, 0.89f, 0.89f}), 3))
        << "two-sided lighting lights the back: " << At(kCentre, kCentre);
}

// The object added last is drawn first. Both grids cover the centre pixel, so without a depth test
// the green one, drawn later, would replace the red.
TEST_F(RenderPixels, NearerFacesHideFartherOnesWhateverTheDrawOrder) {
    const uint16_t red = AddMaterial(scene, {1, 0, 0});
    const uint16_t green = AddMaterial(scene, {0, 1, 0});
    AddGrid(scene, {-1, 1, -1}, {2, 0, 0}, {0, 0, 2}, 4, 4, green);    // behind, drawn last
    AddGrid(scene, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, 4, 4, red); // in front, drawn first
    settings.polymode = kPolyShaded;
    Paint();
    const Rgb centre = At(kCentre, kCentre);
    EXPECT_GT(centre.r, 150) << centre;
    EXPECT_LT(centre.g, 60) << centre;
}

TEST_F(RenderPixels, AntialiasingSmoothsOnlyPointsAndLines) {
    AddGrid(scene, {-1, 0, -1}, {2, 0, 0.3f}, {0.4f, 0, 2}, 3, 3); // slanted edges
    // A partly covered pixel mixes the line colour with the background, so a third colour is the
    // sign of smoothing.
    const auto blended = [&](const Rgb& c) { return c != Background() && c != Inverse(); };
    for (const int32_t polymode : {kPolyPoints, kPolyWireframe, kPolyShaded, kPolyTextured}) {
        SCOPED_TRACE(::testing::Message() << "polymode " << polymode);
        settings.polymode = polymode;
        settings.antialiase = 0;
        Paint();
        const std::vector<uint8_t> plain = Picture();
        // Relies on the order of the mode numbers: points and wireframe come before the filled
        // modes.
        if (polymode <= kPolyWireframe) {
            EXPECT_EQ(CountPixels(blended), 0) << "hard-edged";
        }
        settings.antialiase = 1;
        Paint();
        if (polymode <= kPolyWireframe) {
            EXPECT_NE(Picture(), plain) << "smoothed";
        } else {
            EXPECT_EQ(Picture(), plain) << "antialiasing does not apply to filled faces";
        }
        // llvmpipe draws smooth points round but without partial coverage; lines blend.
        if (polymode == kPolyWireframe) {
            EXPECT_GT(CountPixels(blended), 10) << "blended line edges";
        }
    }
}

// The first surface is painted again after the second. One context build each shows that returning
// to a surface reuses its context, and reading the second one last shows that the third paint left
// its pixels alone.
TEST_F(RenderPixels, TwoSurfacesInOneProcessEachShowTheirOwnScene) {
    Scene other;
    other.background = {1, 0, 0};
    testing::LookFromFront(other, viewState);
    AddFacingQuad(scene, 4);
    settings.polymode = kPolyShaded;

    OffscreenSurface second;
    Paint(surface, scene);
    Paint(second, other, 48, 32);
    Paint(surface, scene); // made current again: draws into its own buffer
    EXPECT_EQ(second.contextBuilds(), 1);
    EXPECT_EQ(surface.contextBuilds(), 1);

    EXPECT_EQ(At(surface, 2, 2), Background());
    EXPECT_GT(At(surface, kCentre, kCentre).r, 200);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{24, 16}, std::pair{47, 31}}) {
        EXPECT_EQ(At(second, x, y), Rgb({255, 0, 0})) << x << ", " << y;
    }
}

} // namespace
} // namespace vistrel
