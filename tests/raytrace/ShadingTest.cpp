// Shading: shadows through transparent faces, spot cones, the headlight, light from
// behind, specular powers, bump maps, and the secondary rays' thresholds.

#include "raytrace/RayScene.h"
#include "raytrace/Shading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vistrel {
namespace {

using testing::AddMesh;
using testing::PlainMaterial;
using testing::Quad;

// Checks ShadeHit, TraceRay and RefractDirection against colours and directions worked out by
// hand, within 1e-5 a channel. ShadeHit tests set up a FloorScene and mostly let ShadeOrigin shade
// one fixed point; TraceRay tests take a context from the scene and send a ray themselves. Context
// builds the octree once and reads the headlight as it is then, so meshes, materials and lights
// are put in place before the first call to it.
void ExpectColour(Vec3 actual, Vec3 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The point of the floor the tests shade, and what stands straight above it.
constexpr Vec3 kPoint{0.5f, 0.25f, 0};
// Sharing x and y with kPoint makes light from here arrive along the floor's normal, so its
// diffuse factor is exactly 1. A negative height puts the light under the floor.
Vec3 Above(float height) { return {kPoint.x, kPoint.y, height}; }

// A white floor (material 0) through the origin, facing +Z, seen from straight above.
// More materials and faces are added by the tests; the tree is built on first use.
struct FloorScene {
    Scene scene;
    FloorScene() {
        scene.materials = {PlainMaterial({1, 1, 1})};
        AddMesh(scene, Quad({-10, -10, 0}, {20, 0, 0}, {0, 20, 0}, 0));
        // With ambient and headlight cleared, a test sees just the light it adds itself.
        scene.ambient = {0, 0, 0};
        scene.headlight = 0;
    }
    uint16_t AddMaterial(const Material& material) {
        // The push_back may move the materials, so a reference into them taken earlier must not be
        // used afterwards. MirrorPixel is done with its floor material before it adds the
        // ceiling's.
        scene.materials.push_back(material);
        return static_cast<uint16_t>(scene.materials.size() - 1);
    }
    void AddLight(Vec3 position, Vec3 colour = {1, 1, 1}) {
        Light light;
        light.position = position;
        light.color = colour;
        scene.lights.push_back(light);
    }
    TraceContext Context(bool castShadows = true) {
        // An existing tree is kept, so a mesh added after the first call would not be in it. A
        // test that changes the scene later must reset scene.octree first.
        if (OctreeOf(scene) == nullptr) BuildOctree(scene, 5, 11);
        return {scene, *OctreeOf(scene), BackFaces::Visible, castShadows, scene.headlight != 0, false,
                scene.headlightPosition};
    }
    // The tree's index of the floor's face under kPoint.
    int32_t FloorFace() const {
        // Dereferences the tree, so Context must have run before. The tree numbers faces in its
        // own order, hence the search by face identity.
        const COctree& tree = *OctreeOf(scene);
        for (int32_t i = 0; i < tree.faceCount(); ++i)
            if (tree.face(i).face == scene.objects[0]->faces[0]) return i;
        return kNoFace;
    }
    // The floor's local colour at kPoint, seen from above.
    Vec3 ShadeOrigin(bool castShadows = true) {
        const TraceContext context = Context(castShadows);
        // ShadeHit takes the normal by reference and can change it, as the bump map test reads
        // back, so it gets a local copy.
        Vec3 normal{0, 0, 1};
        return ShadeHit(context, FloorFace(), kPoint, normal, {0, 0, -1}, 0, 0);
    }
};

TEST(ShadeHit, ShadowsPassTransparentFacesAndTakeOnTheirColour) {
    struct Case {
        const char* what;
        float transparency;
        bool castShadows;
        Vec3 expected;
    } cases[] = {
        {"half transparent red: (0.5 + 0.25, 0.5, 0.5)", 0.5f, true, {0.75f, 0.5f, 0.5f}},
        {"transparency 0.005 blocks", 0.005f, true, {0, 0, 0}},
        {"opaque blocks", 0.0f, true, {0, 0, 0}},
        {"without shadows nothing blocks or tints", 0.0f, false, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Each case gets a new floor, because the tree built for one pane would be kept for the
        // next.
        FloorScene floor;
        floor.AddLight(Above(10));
        Material pane = PlainMaterial({1, 0, 0});
        pane.transparency = c.transparency;
        // The pane spans -2 to 2 at z = 5, between kPoint and the light at z = 10, so the shadow
        // ray has to cross it.
        AddMesh(floor.scene, Quad({-2, -2, 5}, {4, 0, 0}, {0, 4, 0}, floor.AddMaterial(pane)));
        ExpectColour(floor.ShadeOrigin(c.castShadows), c.expected, c.what);
    }
}

TEST(ShadeHit, TwoTransparentFacesTintOneAfterTheOther) {
    FloorScene floor;
    floor.AddLight(Above(10));
    Material red = PlainMaterial({1, 0, 0});
    red.transparency = 0.5f;
    const uint16_t pane = floor.AddMaterial(red);
    // Both panes lie on the shadow ray, and each takes its share of what the other let through:
    // red falls 1 -> 0.75 -> 0.5625, green and blue 1 -> 0.5 -> 0.25.
    AddMesh(floor.scene, Quad({-2, -2, 5}, {4, 0, 0}, {0, 4, 0}, pane));
    AddMesh(floor.scene, Quad({-2, -2, 3}, {4, 0, 0}, {0, 4, 0}, pane));
    // (0.75, 0.5, 0.5) -> 0.5 * that + 0.25 * that * (1, 0, 0)
    ExpectColour(floor.ShadeOrigin(), {0.75f * 0.75f, 0.25f, 0.25f});
}

TEST(ShadeHit, SpotConesScaleTheLightBetweenFalloffAndHotspot) {
    struct Case {
        float cosine; // of the angle between the spot's axis and the way to the point
        // 0.85 lies halfway between the falloff cosine 0.8 and the hotspot cosine 0.9, giving 0.5.
        // The limits themselves count as full light at 0.9 and none at 0.8.
        float factor;
    } cases[] = {{0.95f, 1.0f}, {0.9f, 1.0f}, {0.85f, 0.5f}, {0.8f, 0.0f}, {0.7f, 0.0f}};
    for (const Case& c : cases) {
        FloorScene floor;
        Light spot;
        spot.type = kSpotLight;
        spot.color = {1, 1, 1};
        spot.position = Above(10);
        // The axis is tilted instead of moving the light, so the light still falls straight down
        // and the colour is the cone factor alone. The way to the point is (0, 0, -1); for 0.8 the
        // axis is (0.6, 0, -0.8), and their dot product is 0.8.
        spot.direction = {std::sqrt(1 - c.cosine * c.cosine), 0, -c.cosine};
        spot.cosHotspot = 0.9f;
        spot.cosFalloff = 0.8f;
        floor.scene.lights.push_back(spot);
        const Vec3 colour = floor.ShadeOrigin();
        EXPECT_NEAR(colour.x, c.factor, 2e-5f) << c.cosine;
    }
}

TEST(ShadeHit, TheHeadlightReplacesTheSceneLights) {
    FloorScene floor;
    floor.AddLight({0, 0, 10}, {0.2f, 0.2f, 0.2f});
    floor.scene.headlight = 1;
    floor.scene.headlightPosition = Above(4);
    // A headlight straight above gives exactly 1. Adding the scene light would push the result
    // above 1, and using that light alone would leave at most 0.2.
    ExpectColour(floor.ShadeOrigin(), {1, 1, 1});
}

TEST(ShadeHit, LightFromBehindGivesOnlyAmbientAndSelfIllumination) {
    FloorScene floor;
    Material& white = floor.scene.materials[0];
    white.ambient[0] = white.ambient[1] = white.ambient[2] = 0.5f;
    white.selfIllumination = 0.2f;
    floor.scene.ambient = {0.3f, 0.3f, 0.3f};
    floor.AddLight(Above(-10));
    // 0.3 * 0.5 of ambient plus 0.2 of self-illumination make 0.35. Without shadow rays the floor
    // cannot block the light beneath it, so the light must be rejected for the side it is on.
    for (bool castShadows : {true, false}) ExpectColour(floor.ShadeOrigin(castShadows), {0.35f, 0.35f, 0.35f});
}

TEST(ShadeHit, TransparencyReducesTheDiffuseColourOncePerPoint) {
    FloorScene floor;
    floor.scene.materials[0].transparency = 0.5f;
    floor.scene.materials[0].selfIllumination = 1.0f;
    floor.AddLight(Above(10));
    floor.AddLight({1, 0, 10});
    // Two lights (the second slightly oblique) and the self-illumination, each on Kd 0.5.
    Vec3 towards = kPoint - Vec3{1, 0, 10};
    Normalize(towards);
    // The cosine at the second light is about 0.9984, so the sum is 0.5 * 2.9984 = 1.4992. Halving
    // the diffuse colour again for each light would give less.
    const float second = std::fabs(towards.z);
    ExpectColour(floor.ShadeOrigin(), Vec3{1, 1, 1} * (0.5f * (1 + second + 1)));
}

TEST(ShadeHit, SpecularPowerOfZeroOrNegativeShininessIsTheStrength) {
    for (float shininess : {0.0f, -0.5f, 0.5f}) {
        FloorScene floor;
        Material& shiny = floor.scene.materials[0];
        // Without a diffuse part the result is the specular term alone.
        shiny.diffuse[0] = shiny.diffuse[1] = shiny.diffuse[2] = 0;
        shiny.specular[0] = shiny.specular[1] = shiny.specular[2] = 1;
        shiny.shininess = shininess;
        shiny.shininessStrength = 0.4f;
        floor.AddLight(Above(10)); // the mirror direction runs straight back up: s = -1
        ExpectColour(floor.ShadeOrigin(), {0.4f, 0.4f, 0.4f});
    }
    // Oblique: the power shows.
    FloorScene floor;
    Material& shiny = floor.scene.materials[0];
    shiny.diffuse[0] = shiny.diffuse[1] = shiny.diffuse[2] = 0;
    shiny.specular[0] = shiny.specular[1] = shiny.specular[2] = 1;
    shiny.shininess = 0.02f; // n = 2
    shiny.shininessStrength = 1;
    // The light is 10 across and 10 up from kPoint, so it arrives at 45 degrees: s = 0.7071, and
    // with n = 2 the expected value is 0.5.
    floor.AddLight({0.5f + 10, 0.25f, 10});
    const float s = std::cos(static_cast<float>(M_PI) / 4);
    EXPECT_NEAR(floor.ShadeOrigin().x, s * s, 1e-5f);
}

TEST(ShadeHit, AConstantBumpMapLeavesTheNormalAlone) {
    FloorScene floor;
    Texture grey;
    grey.width = grey.height = 4;
    grey.bytesPerPixel = 3;
    grey.pixels.assign(4 * 4 * 3, 90);
    floor.scene.textures.push_back(grey);
    MaterialMap& bump = floor.scene.materials[0].maps[kMapBump];
    bump.textureIndex = 0;
    bump.amount = 100;
    bump.uScale = bump.vScale = 1;
    const TraceContext context = floor.Context();
    Vec3 normal{0, 0, 1};
    ShadeHit(context, floor.FloorFace(), kPoint, normal, {0, 0, -1}, 0.3f, 0.6f);
    EXPECT_EQ(normal, (Vec3{0, 0, 1}));
    // A ramp tilts it.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c) floor.scene.textures[0].pixels[(j * 4 + i) * 3 + c] = uint8_t(60 * i);
    // Dropping the tree makes the next Context build one from the changed object. The first
    // context is not used after this, and the face index is looked up again in the new tree.
    floor.scene.octree.reset();
    floor.scene.objects[0]->hasTexCoords = 1;
    const TraceContext tilted = floor.Context();
    normal = {0, 0, 1};
    ShadeHit(tilted, floor.FloorFace(), kPoint, normal, {0, 0, -1}, 0.3f, 0.6f);
    // A z below 0.999 means a tilt of more than about 2.5 degrees; the length check shows that the
    // tilted normal is still a unit vector.
    EXPECT_LT(normal.z, 0.999f);
    EXPECT_NEAR(Length(normal), 1.0f, 1e-6f);
}

// A black mirror floor with a white glowing ceiling above: a ray down at 45 degrees
// sees the ceiling only through the reflection.
Vec3 MirrorPixel(float reflection, int depth) {
    FloorScene floor;
    Material& mirror = floor.scene.materials[0];
    mirror.diffuse[0] = mirror.diffuse[1] = mirror.diffuse[2] = 0;
    mirror.reflection = reflection;
    Material glow = PlainMaterial({1, 1, 1});
    glow.selfIllumination = 1;
    // The edges are given in the opposite order to the floor's, which turns the face downwards,
    // towards the reflected ray.
    AddMesh(floor.scene, Quad({-10, -10, 5}, {0, 20, 0}, {20, 0, 0}, floor.AddMaterial(glow)));
    const TraceContext context = floor.Context();
    Ray ray;
    ray.depth = depth;
    // The ray meets the floor at the origin and leaves along (1, 0, 1), reaching the ceiling at
    // (5, 0, 5). There are no lights, so the ceiling shows its self-illumination of 1 and the
    // pixel equals the reflection.
    ray.origin = {-2, 0, 2};
    ray.direction = {1, 0, -1};
    Normalize(ray.direction);
    Vec3 colour;
    TraceRay(context, ray, colour);
    // TraceRay counts the depth down in the caller's ray, so a ray must be set up again before it
    // is reused.
    EXPECT_EQ(ray.depth, depth - 1);
    return colour;
}

TEST(TraceRay, ReflectedRaysFainterThanOneTwentiethAreNotTraced) {
    ExpectColour(MirrorPixel(0.04f, 3), {0, 0, 0}, "0.04");
    ExpectColour(MirrorPixel(0.06f, 3), {0.06f, 0.06f, 0.06f}, "0.06");
    ExpectColour(MirrorPixel(0.5f, 1), {0, 0, 0}, "depth 1 spawns nothing");
}

TEST(TraceRay, AMissAddsTheWeightedBackground) {
    FloorScene floor;
    floor.scene.background = {0.2f, 0.4f, 0.8f};
    const TraceContext context = floor.Context();
    Ray ray;
    ray.origin = {0, 0, 1};
    ray.direction = {0, 0, 1};
    ray.weight = {0.5f, 1, 1};
    // The colour starts non-zero to show that TraceRay adds to it: red is 0.1 + 0.5 * 0.2 = 0.2.
    Vec3 colour{0.1f, 0, 0};
    TraceRay(context, ray, colour);
    ExpectColour(colour, {0.2f, 0.4f, 0.8f});
}

TEST(TraceRay, ARefractionOfZeroTransmitsNothing) {
    // A half-transparent pane at z = 2 over a glowing floor, lit by a headlight at the eye.
    for (float refraction : {0.0f, 1.0f}) {
        FloorScene floor;
        floor.scene.materials[0].selfIllumination = 1;
        Material pane = PlainMaterial({1, 1, 1});
        pane.transparency = 0.5f;
        pane.refraction = refraction;
        AddMesh(floor.scene, Quad({-2, -2, 2}, {4, 0, 0}, {0, 4, 0}, floor.AddMaterial(pane)));
        floor.scene.headlight = 1;
        floor.scene.headlightPosition = Above(6);
        // Shadows are off so that the pane does not dim the headlight on the floor, which keeps
        // the floor's diffuse part at a full 1.
        const TraceContext context = floor.Context(false);
        Ray ray;
        // Leaves room for the transmitted ray; at depth 1 no secondary ray would be spawned.
        ray.depth = 3;
        ray.origin = floor.scene.headlightPosition;
        ray.direction = {0, 0, -1};
        Vec3 colour;
        TraceRay(context, ray, colour);
        // The pane's own diffuse, halved; with refraction 1 also half of the floor's 1 + 1.
        ExpectColour(colour, Vec3{1, 1, 1} * (refraction == 0 ? 0.5f : 0.5f + 0.5f * 2.0f));
    }
}

TEST(TraceRay, AFaceSeenFromBehindIsShadedWithItsNormalFlipped) {
    Vec3 colours[2];
    for (int side = 0; side < 2; ++side) {
        FloorScene floor;
        floor.scene.headlight = 1;
        const float z = side == 0 ? 3.0f : -3.0f;
        floor.scene.headlightPosition = {1, 0.5f, z};
        const TraceContext context = floor.Context();
        Ray ray;
        ray.origin = floor.scene.headlightPosition;
        // Aims from (1, 0.5, z) at kPoint. With the light at the eye the cosine is 3 / 3.0516 =
        // 0.983, hence the bound of 0.9 below.
        ray.direction = Vec3{-0.5f, -0.25f, -z};
        Normalize(ray.direction);
        TraceRay(context, ray, colours[side]);
    }
    EXPECT_GT(colours[0].x, 0.9f);
    // Without the flip the headlight would count as light from behind, and the second colour would
    // be black.
    ExpectColour(colours[1], colours[0]);
}

TEST(RefractDirection, Cases) {
    const Vec3 up{0, 0, 1};
    struct Case {
        const char* what;
        Vec3 direction;
        // Index of the medium entered; the one left is 1. The sine is divided by it: 0.6 / 1.5 =
        // 0.4, while 0.8 / 0.5 = 1.6 has no angle. An index of 0 is refused even straight in,
        // where the sine is 0.
        float ior2;
        bool refracts;
        Vec3 expected;
    } cases[] = {
        {"straight in", {0, 0, -1}, 1.5f, true, {0, 0, -1}},
        {"index 1: unbent", {0.6f, 0, -0.8f}, 1.0f, true, {0.6f, 0, -0.8f}},
        {"Snell: sin 0.6 -> 0.4", {0.6f, 0, -0.8f}, 1.5f, true, {0.4f, 0, -std::sqrt(1 - 0.16f)}},
        {"into a thinner medium past the critical angle", {0.8f, 0, -0.6f}, 0.5f, false, {}},
        {"index 0", {0.6f, 0, -0.8f}, 0.0f, false, {}},
        {"index 0, straight in", {0, 0, -1}, 0.0f, false, {}},
    };
    for (const Case& c : cases) {
        // A marker value: when nothing refracts, the output must be left untouched.
        Vec3 refracted{7, 7, 7};
        EXPECT_EQ(RefractDirection(c.direction, up, refracted, 1.0f, c.ior2), c.refracts) << c.what;
        if (c.refracts) ExpectColour(refracted, c.expected, c.what);
        else EXPECT_EQ(refracted, (Vec3{7, 7, 7})) << c.what;
    }
}

} // namespace
} // namespace vistrel
