// Which GL calls DrawObject and BindMaterial make, in which order, with which values:
// the contracts a picture alone cannot show (material switches, normals per face, the
// texture state of every binding). Recorded calls are forwarded to a real context.
#include "scene/MapCoords.h"
#include "viewer/BindMaterial.h"
#include "viewer/DrawObject.h"
#include "viewer/GlRecorder.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

using testing::AddCube;
using testing::AddMaterial;
using testing::AddTexture;
using testing::GlCall;
using testing::GlRecorder;

// The seven calls of one binding, by name.
const std::vector<std::string> kBindingNames = {"glMaterialfv", "glMaterialfv", "glMaterialfv", "glMaterialf",
                                                "glMaterialfv", "glTexImage2D", ""};

// Runs each test against a live GL context while a recorder keeps the calls made. Tests set up
// scene and settings, draw through Draw or call BindMaterial directly, then compare the recorded
// names and arguments with expected lists. GL arguments are held as doubles, with pointed-to
// values laid out in line after the scalar ones, so whole calls compare as one vector.
class DrawingCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Recorded calls go on to real GL, so a context has to be current before anything is
        // drawn. A fatal failure here makes the test framework skip the test body.
        ASSERT_TRUE(surface.MakeCurrent(32, 32)) << surface.error();
        // Leaves material 0 without a texture, so bindings are untextured unless a test adds one.
        scene.materials[0].maps[kMapTexture].textureIndex = -1;
        AddMaterial(scene, {1.0f, 0.0f, 0.0f}); // material 1: red
    }

    // Clears the recorder first, so indices and counts refer to this draw alone. The result refers
    // to the recorder's own list: the next Draw changes what an earlier reference shows.
    const std::vector<GlCall>& Draw(const MeshObject& object) {
        recorder.clear();
        DrawObject(scene, object, settings);
        return recorder.calls();
    }

    // Checks that calls[at ...] are one complete binding of `material` and returns the
    // index after it.
    size_t ExpectBindingAt(size_t at, const Material& material) {
        // A fatal assertion cannot be used in a function that returns a value, so the length is
        // checked with EXPECT and then tested again to return before indexing past the end.
        const auto& calls = recorder.calls();
        EXPECT_LE(at + kBindingNames.size(), calls.size());
        if (at + kBindingNames.size() > calls.size()) return calls.size();
        // Stops one short of the list: the last entry is empty because the seventh call may be
        // either glEnable or glDisable, which is checked separately below.
        for (size_t k = 0; k + 1 < kBindingNames.size(); ++k) {
            EXPECT_EQ(calls[at + k].name, kBindingNames[k]) << "call " << at + k << "\n" << recorder.Listing(at, 8);
        }
        // The names are alike for every material, so the ambient colour is what ties this binding
        // to the one expected. It tells materials apart only where their ambient colours differ.
        EXPECT_EQ(calls[at].args, std::vector<double>({GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient[0],
                                                       material.ambient[1], material.ambient[2], material.ambient[3]}));
        const std::string& texturing = calls[at + 6].name;
        EXPECT_TRUE(texturing == "glEnable" || texturing == "glDisable") << texturing;
        EXPECT_EQ(calls[at + 6].arg(0), GL_TEXTURE_2D);
        return at + kBindingNames.size();
    }

    // Members are destroyed in reverse order, so the recorder goes away while the surface still
    // exists.
    OffscreenSurface surface;
    Scene scene;
    DisplaySettings settings;
    GlRecorder recorder;
};

// Points come from the vertex slots and not from the faces. The quad's four vertices plus the
// loose one fill slots 0 to 4; with slot 1 emptied, slots 0, 2, 3 and 4 remain, so the loose
// vertex is the fourth point sent.
TEST_F(DrawingCalls, PointsModeSendsOnePointPerPresentVertexSlot) {
    MeshObject& object = testing::AddFacingQuad(scene);
    testing::AddVertex(object, {5, 6, 7}, {0, 0, 1}); // used by no face: still a point
    object.vertices.Remove(1);                        // an empty slot: skipped
    settings.polymode = kPolyPoints;

    Draw(object);
    const auto vertices = recorder.matching("glVertex3fv");
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].args, std::vector<double>({-1, 0, -1}));
    EXPECT_EQ(vertices[1].args, std::vector<double>({-1, 0, 1})) << "slot 2 follows slot 0";
    EXPECT_EQ(vertices[3].args, std::vector<double>({5, 6, 7}));
    EXPECT_EQ(recorder.count("glBegin"), 1);
    // One binding fills calls 0 to 6 even in this mode, so glBegin is call 7.
    EXPECT_EQ(recorder.find("glBegin", {GL_POINTS}), static_cast<int>(kBindingNames.size()));
    EXPECT_EQ(recorder.count("glNormal3fv"), 0);
}

// All faces share one glBegin/glEnd pair here, since without material switches nothing has to
// interrupt it.
TEST_F(DrawingCalls, WireframeBindsMaterialZeroOnceThenOnlyPositions) {
    MeshObject& object = AddCube(scene, {0, 1}); // materials alternate: ignored in this mode
    object.faces.Remove(4);
    settings.polymode = kPolyWireframe;

    Draw(object);
    ExpectBindingAt(0, scene.materials[0]);
    EXPECT_EQ(recorder.find("glBegin", {GL_TRIANGLES}), static_cast<int>(kBindingNames.size()));
    // One binding makes four glMaterialfv calls (ambient, diffuse, specular, emission), so a total
    // of four proves that no second binding happened.
    EXPECT_EQ(recorder.count("glMaterialfv"), 4);
    EXPECT_EQ(recorder.count("glMaterialf"), 1);
    EXPECT_EQ(recorder.count("glTexImage2D"), 1);
    EXPECT_EQ(recorder.count("glNormal3fv"), 0);
    EXPECT_EQ(recorder.count("glTexCoord2fv"), 0);
    EXPECT_EQ(recorder.count("glBegin"), 1);
    EXPECT_EQ(recorder.count("glVertex3fv"), 11 * 3) << "the empty face slot is skipped";
    EXPECT_TRUE(recorder.calls().back().is("glEnd"));
}

// Material and texture state may not be changed freely between glBegin and glEnd, so each change
// has to close the batch, bind and reopen. The test walks the recorded calls and works out from
// the vertices sent so far which face each switch belongs to.
TEST_F(DrawingCalls, EveryMaterialSwitchClosesBindsAndReopens) {
    struct Case {
        std::vector<uint16_t> faceMaterials; // repeated over the cube's 12 faces
        int switches;
    };
    // Drawing starts with material 0 bound, and a switch happens where a face's material differs
    // from the one before. For {0, 0, 1, 1} the 12 faces form six runs of two, hence five
    // switches; for {1} the only switch comes before any vertex.
    const Case cases[] = {
        {{0, 1}, 11},   // alternating: one switch per face after the first
        {{0, 0, 1, 1}, 5},
        {{1}, 1},       // the first face already differs from material 0
        {{0}, 0},
    };
    for (const int polymode : {kPolyShaded, kPolyTextured}) {
        for (const Case& c : cases) {
            // Replacing the whole scene keeps objects from piling up between cases. It also
            // discards what SetUp did to the materials, so those two steps are repeated.
            Scene fresh;
            scene = std::move(fresh);
            scene.materials[0].maps[kMapTexture].textureIndex = -1;
            AddMaterial(scene, {1.0f, 0.0f, 0.0f});
            const MeshObject& object = AddCube(scene, c.faceMaterials);
            settings.polymode = polymode;
            SCOPED_TRACE(::testing::Message() << "polymode " << polymode << ", switches " << c.switches);

            const auto& calls = Draw(object);
            size_t next = ExpectBindingAt(0, scene.materials[0]);
            ASSERT_TRUE(calls[next].is("glBegin"));
            EXPECT_EQ(recorder.count("glBegin"), 1 + c.switches);
            EXPECT_EQ(recorder.count("glEnd"), 1 + c.switches);
            // Matches the material of the opening binding, so the first switch is compared with
            // material 0.
            int current = 0;
            int faceIndex = 0;
            for (size_t i = next + 1; i < calls.size(); ++i) {
                // The last glEnd finishes the draw and is not a switch, so it is left out along
                // with all other calls.
                if (!calls[i].is("glEnd") || i + 1 == calls.size()) continue;
                // A switch: the next face's material is bound between glEnd and glBegin.
                const size_t verticesBefore = static_cast<size_t>(std::count_if(
                    calls.begin(), calls.begin() + static_cast<long>(i), [](const GlCall& call) { return call.is("glVertex3fv"); }));
                // Three vertices make a face and the cube has no empty face slots, so this is the
                // index of the next face to be drawn. With {0, 0, 1, 1} the first switch follows 6
                // vertices, giving face 2, whose material is 1.
                faceIndex = static_cast<int>(verticesBefore / 3);
                const int wanted = object.faces.mark(static_cast<size_t>(faceIndex)).material;
                EXPECT_NE(wanted, current) << "a switch without a change of material at face " << faceIndex;
                current = wanted;
                const size_t after = ExpectBindingAt(i + 1, scene.materials[static_cast<size_t>(wanted)]);
                ASSERT_LT(after, calls.size());
                EXPECT_TRUE(calls[after].is("glBegin")) << recorder.Listing(i, 10);
                EXPECT_EQ(calls[after].arg(0), GL_TRIANGLES);
            }
            EXPECT_TRUE(calls.back().is("glEnd"));
        }
    }
}

TEST_F(DrawingCalls, NormalsFollowTheShadeMode) {
    MeshObject& object = AddCube(scene, {0});
    struct Case {
        int32_t polymode;
        int32_t shademode;
        std::vector<std::string> firstFace; // the calls for face 0, in order
    };
    // With shademode 1 a normal precedes each vertex; with 0 a single normal opens the face, ahead
    // of its first texture coordinate. GL latches the current normal and coordinate when glVertex
    // is called, so both must come before the vertex they apply to.
    const Case cases[] = {
        {kPolyShaded, 1, {"glNormal3fv", "glVertex3fv", "glNormal3fv", "glVertex3fv", "glNormal3fv", "glVertex3fv"}},
        {kPolyShaded, 0, {"glNormal3fv", "glVertex3fv", "glVertex3fv", "glVertex3fv"}},
        {kPolyTextured, 1,
         {"glTexCoord2fv", "glNormal3fv", "glVertex3fv", "glTexCoord2fv", "glNormal3fv", "glVertex3fv",
          "glTexCoord2fv", "glNormal3fv", "glVertex3fv"}},
        {kPolyTextured, 0,
         {"glNormal3fv", "glTexCoord2fv", "glVertex3fv", "glTexCoord2fv", "glVertex3fv", "glTexCoord2fv",
          "glVertex3fv"}},
    };
    for (const Case& c : cases) {
        settings.polymode = c.polymode;
        settings.shademode = c.shademode;
        SCOPED_TRACE(::testing::Message() << "polymode " << c.polymode << ", shademode " << c.shademode);
        const auto& calls = Draw(object);
        // Every face uses material 0, so no switch intervenes and the calls of face 0 start right
        // after the first glBegin.
        const int begin = recorder.find("glBegin");
        ASSERT_GE(begin, 0);
        for (size_t k = 0; k < c.firstFace.size(); ++k) {
            EXPECT_EQ(calls[static_cast<size_t>(begin) + 1 + k].name, c.firstFace[k]) << "call " << k;
        }
        EXPECT_EQ(recorder.count("glVertex3fv"), 36);
        const auto normals = recorder.matching("glNormal3fv");
        const Face& first = *object.faces[0];
        // Flat shading sends the face's own normal, smooth shading the normal stored on each
        // corner's vertex. Entry 1 of the smooth list is therefore corner 1 of face 0.
        if (c.shademode == 0) {
            ASSERT_EQ(normals.size(), 12u) << "one normal per face";
            EXPECT_EQ(normals[0].args, std::vector<double>({first.normal.x, first.normal.y, first.normal.z}));
        } else {
            ASSERT_EQ(normals.size(), 36u) << "one normal per corner";
            const Vec3& n = first.vertices[1]->normal;
            EXPECT_EQ(normals[1].args, std::vector<double>({n.x, n.y, n.z}));
        }
    }
}

// The expected values come from TransformMapCoords itself, so this checks that drawing applies the
// right map to the right corner, not the formula. Scale, offset and rotation are all set, so that
// skipping the transform would show.
TEST_F(DrawingCalls, TexCoordsPassThroughSlotZeroOfTheCurrentMaterial) {
    MeshObject& object = testing::AddFacingQuad(scene, 1, 1);
    MaterialMap& map = scene.materials[1].maps[kMapTexture];
    map.uScale = 2.0f;
    map.vScale = 0.5f;
    map.uOffset = 0.25f;
    map.rotation = 30.0f;
    settings.polymode = kPolyTextured;

    Draw(object);
    const auto coords = recorder.matching("glTexCoord2fv");
    // Two triangles send three coordinates each; entry 1 belongs to corner 1 of face 0.
    ASSERT_EQ(coords.size(), 6u);
    const Vertex& corner = *object.faces[0]->vertices[1];
    float u = object.texCoordOf(corner)[0], v = object.texCoordOf(corner)[1];
    // Changes u and v in place, so from here on they hold the expected values.
    TransformMapCoords(u, v, map);
    EXPECT_FLOAT_EQ(static_cast<float>(coords[1].arg(0)), u);
    EXPECT_FLOAT_EQ(static_cast<float>(coords[1].arg(1)), v);
}

// Calls BindMaterial directly, without geometry. Whatever keeps a texture from being used, the
// binding still makes seven calls: it uploads an empty 0 by 0 image and disables texturing, so
// nothing from an earlier binding stays in effect.
TEST_F(DrawingCalls, TextureStateOfEachBinding) {
    const std::vector<uint8_t> rgb(4 * 4 * 3, 200);
    const std::vector<uint8_t> grey(4 * 4, 100);
    struct Case {
        const char* what;
        int32_t polymode;
        int textureBytesPerPixel; // 0 = no texture at all
        bool withPixels;
        int32_t indexShift;       // added to the texture index: out of range when non-zero
        std::vector<double> image; // internal format, width, height, format, pixels set
        GLenum texturing;
    };
    // In each row the first image value is the number of colour components, which legacy GL
    // accepts as an internal format, and the last is 1 when pixel data was passed and 0 when the
    // pointer was null.
    const Case cases[] = {
        {"textured RGB", kPolyTextured, 3, true, 0, {3, 4, 4, GL_RGB, 1}, GL_TEXTURE_2D},
        {"textured grey", kPolyTextured, 1, true, 0, {1, 4, 4, GL_LUMINANCE, 1}, GL_TEXTURE_2D},
        {"shaded mode ignores the texture", kPolyShaded, 3, true, 0, {3, 0, 0, GL_RGB, 0}, 0},
        {"copy not made yet", kPolyTextured, 3, false, 0, {3, 0, 0, GL_RGB, 0}, 0},
        {"index past the table", kPolyTextured, 3, true, 1, {3, 0, 0, GL_RGB, 0}, 0},
        {"negative index", kPolyTextured, 3, true, -100, {3, 0, 0, GL_RGB, 0}, 0},
        {"no map", kPolyTextured, 0, false, 0, {3, 0, 0, GL_RGB, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene fresh;
        scene = std::move(fresh);
        scene.materials[0].maps[kMapTexture].textureIndex = -1;
        if (c.textureBytesPerPixel != 0) {
            const int index = AddTexture(scene, 0, 4, 4, c.textureBytesPerPixel == 3 ? rgb : grey,
                                         c.textureBytesPerPixel);
            // The texture stays in the table and its index stays valid; only the pixels to upload
            // are gone.
            if (!c.withPixels) scene.textures[0].glPixels.clear();
            scene.materials[0].maps[kMapTexture].textureIndex = index + c.indexShift;
        }
        settings.polymode = c.polymode;
        recorder.clear();
        BindMaterial(scene, scene.materials[0], c.polymode == kPolyTextured);
        const auto& calls = recorder.calls();
        // Must be fatal, because calls 5 and 6 are indexed below.
        ASSERT_EQ(calls.size(), 7u);
        const GlCall& image = calls[5];
        ASSERT_TRUE(image.is("glTexImage2D"));
        // Picks out internal format, width, height, format and pixels, leaving out target, level,
        // border and type.
        EXPECT_EQ(std::vector<double>({image.arg(2), image.arg(3), image.arg(4), image.arg(6), image.arg(8)}), c.image);
        EXPECT_EQ(calls[6].name, c.texturing == GL_TEXTURE_2D ? "glEnable" : "glDisable");
        EXPECT_EQ(calls[6].arg(0), GL_TEXTURE_2D);
    }
}

// Alternating materials over 12 faces give one opening binding plus 11 switches, hence the 12
// expected everywhere below.
TEST_F(DrawingCalls, ModeTwoDisablesTexturingAtEveryBindingEvenWithATexture) {
    AddTexture(scene, 0, 4, 4, std::vector<uint8_t>(48, 255));
    AddTexture(scene, 1, 4, 4, std::vector<uint8_t>(48, 255));
    const MeshObject& object = AddCube(scene, {0, 1});
    settings.polymode = kPolyShaded;
    Draw(object);
    EXPECT_EQ(recorder.count("glTexImage2D"), 12);
    EXPECT_EQ(recorder.count([](const GlCall& call) { return call.is("glEnable"); }), 0);
    EXPECT_EQ(static_cast<int>(recorder.matching("glDisable", {GL_TEXTURE_2D}).size()), 12);
    EXPECT_EQ(static_cast<int>(recorder.matching("glTexImage2D", {GL_TEXTURE_2D, 0, 3, 0, 0}).size()), 12);

    // The textured mode uploads the texture at the first binding too, not only at switches.
    settings.polymode = kPolyTextured;
    Draw(object);
    EXPECT_EQ(static_cast<int>(recorder.matching("glEnable", {GL_TEXTURE_2D}).size()), 12);
    // The image upload is the sixth call of a binding, so index 5 places the 4 by 4 upload in the
    // very first one.
    EXPECT_EQ(recorder.find("glTexImage2D", {GL_TEXTURE_2D, 0, 3, 4, 4}), 5);
}

// All inputs are exact in binary, so the products can be compared without a tolerance.
TEST_F(DrawingCalls, MaterialColoursAsHandedToGl) {
    Material& material = scene.materials[1];
    const float specular[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    std::copy(std::begin(specular), std::end(specular), material.specular);
    material.shininessStrength = 0.5f;
    material.shininess = 0.25f;
    material.selfIllumination = 0.5f;
    recorder.clear();
    BindMaterial(scene, material, false);

    const auto& calls = recorder.calls();
    EXPECT_EQ(calls[1].args, std::vector<double>({GL_FRONT_AND_BACK, GL_DIFFUSE, 1, 0, 0, 1}));
    // The strength scales the colour but not the alpha: 0.5, 0.25 and 1 become 0.25, 0.125 and
    // 0.5, while 0.75 stays.
    EXPECT_EQ(calls[2].args, std::vector<double>({GL_FRONT_AND_BACK, GL_SPECULAR, 0.25, 0.125, 0.5, 0.75}));
    // The 0 to 1 shininess is handed over times 100, so 0.25 becomes 25.
    EXPECT_EQ(calls[3].args, std::vector<double>({GL_FRONT_AND_BACK, GL_SHININESS, 25}));
    // Emission is the diffuse red times the self-illumination of 0.5. Its alpha is the specular
    // 0.75, not the diffuse 1.
    EXPECT_EQ(calls[4].args, std::vector<double>({GL_FRONT_AND_BACK, GL_EMISSION, 0.5, 0, 0, 0.75}));

    // Black emission must still be sent, because GL would otherwise keep the glow of the material
    // bound before.
    material.selfIllumination = 0.0f;
    recorder.clear();
    BindMaterial(scene, material, false);
    EXPECT_EQ(recorder.calls()[4].args, std::vector<double>({GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 0.75}));
}

TEST_F(DrawingCalls, UnknownModeDrawsNothingAndNoMaterialsBindsNothing) {
    MeshObject& object = AddCube(scene, {0, 1});
    settings.polymode = 7;
    Draw(object);
    EXPECT_EQ(recorder.count("glBegin"), 0);
    EXPECT_EQ(recorder.count("glVertex3fv"), 0);

    // A scene left without materials: faces draw with no binding, and nothing reads the
    // empty material table (nor the out-of-range material 1 of every other face).
    scene.materials.clear();
    settings.polymode = kPolyTextured;
    // The faces still carry materials 0 and 1, yet the draw stays in one batch of 36 vertices
    // because no switch is made.
    Draw(object);
    EXPECT_EQ(recorder.count("glMaterialfv"), 0);
    EXPECT_EQ(recorder.count("glBegin"), 1);
    EXPECT_EQ(recorder.count("glVertex3fv"), 36);
}

} // namespace
} // namespace vistrel
