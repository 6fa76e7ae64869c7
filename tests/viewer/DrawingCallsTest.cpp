// Which GL calls DrawObject and BindMaterial make, in which order, with which values:
// the contracts a picture alone cannot show (material switches, normals per face, the
// texture state of every binding). Recorded calls are forwarded to a real context, and
// draw calls are read back as the corners GL takes from the vertex arrays.
#include "scene/MapCoords.h"
#include "viewer/BindMaterial.h"
#include "viewer/DrawObject.h"
#include "viewer/GlRecorder.h"
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestGl.h"
#include "viewer/TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace vistrel {
namespace {

using testing::AddCube;
using testing::AddMaterial;
using testing::AddTexture;
using testing::GlCall;
using testing::DrawnCorner;
using testing::GlRecorder;
using testing::LookFromFront;

using Triangle = std::array<std::array<double, 3>, 3>;

std::array<double, 3> Position(Vec3 v) { return {v.x, v.y, v.z}; }

Triangle TriangleOf(const Face& face) {
    return {Position(face.vertices[0]->position), Position(face.vertices[1]->position),
            Position(face.vertices[2]->position)};
}

// The five colour calls that open every binding, by name.
const std::vector<std::string> kBindingNames = {"glMaterialfv", "glMaterialfv", "glMaterialfv", "glMaterialf",
                                                "glMaterialfv"};

class DrawingCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(surface.MakeCurrent(32, 32)) << surface.error();
        // Large faces seen through identity matrices, all drawn: the faces left out
        // because GL would draw nothing of them have a test of their own.
        settings.backfaceculling = 0;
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
        const auto& calls = recorder.calls();
        EXPECT_LE(at + kBindingNames.size(), calls.size());
        if (at + kBindingNames.size() > calls.size()) return calls.size();
        for (size_t k = 0; k < kBindingNames.size(); ++k) {
            EXPECT_EQ(calls[at + k].name, kBindingNames[k]) << "call " << at + k << "\n" << recorder.Listing(at, 8);
        }
        EXPECT_EQ(calls[at].args, std::vector<double>({GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient[0],
                                                       material.ambient[1], material.ambient[2], material.ambient[3]}));
        // Untextured, GL_TEXTURE_2D is disabled at once; textured, the texture's object is
        // bound (made and uploaded the first time) and texturing enabled.
        size_t texturing = at + kBindingNames.size();
        if (calls[texturing].is("glBindTexture") || calls[texturing].is("glGenTextures")) {
            const int enable = recorder.find("glEnable", {GL_TEXTURE_2D}, texturing);
            EXPECT_GE(enable, 0) << recorder.Listing(at, 16);
            if (enable < 0) return calls.size();
            texturing = static_cast<size_t>(enable);
        }
        const std::string& name = calls[texturing].name;
        EXPECT_TRUE(name == "glEnable" || name == "glDisable") << name;
        EXPECT_EQ(calls[texturing].arg(0), GL_TEXTURE_2D);
        return texturing + 1;
    }

    // The call indices of every binding (its first call).
    std::vector<size_t> BindingCalls() const {
        std::vector<size_t> found;
        for (int at = recorder.find("glMaterialfv", {GL_FRONT_AND_BACK, GL_AMBIENT}); at >= 0;
             at = recorder.find("glMaterialfv", {GL_FRONT_AND_BACK, GL_AMBIENT}, static_cast<size_t>(at) + 1))
            found.push_back(static_cast<size_t>(at));
        return found;
    }

    // The triangles of the draw calls in [from, to), corners in the order drawn.
    std::vector<Triangle> TrianglesDrawnBetween(size_t from, size_t to) const {
        std::vector<std::array<double, 3>> positions;
        for (const DrawnCorner& corner : recorder.corners()) {
            if (corner.call < from || corner.call >= to) continue;
            EXPECT_EQ(corner.primitive, static_cast<GLenum>(GL_TRIANGLES));
            positions.push_back(corner.position);
        }
        EXPECT_EQ(positions.size() % 3, 0u);
        std::vector<Triangle> triangles;
        for (size_t k = 0; k + 2 < positions.size(); k += 3) triangles.push_back({positions[k], positions[k + 1], positions[k + 2]});
        return triangles;
    }

    // After a draw no client array is on and the texture matrix is the identity.
    static void ExpectNoArrayLeftOn() {
        EXPECT_FALSE(TEST_GL(glIsEnabled)(GL_VERTEX_ARRAY));
        EXPECT_FALSE(TEST_GL(glIsEnabled)(GL_NORMAL_ARRAY));
        EXPECT_FALSE(TEST_GL(glIsEnabled)(GL_TEXTURE_COORD_ARRAY));
        GLfloat matrix[16];
        TEST_GL(glGetFloatv)(GL_TEXTURE_MATRIX, matrix);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(matrix[k], k % 5 == 0 ? 1.0f : 0.0f) << "texture matrix entry " << k;
    }

    OffscreenSurface surface;
    Scene scene;
    ViewState viewState;
    DisplaySettings settings;
    GlRecorder recorder;
};

TEST_F(DrawingCalls, PointsModeSendsOnePointPerPresentVertexSlot) {
    MeshObject& object = testing::AddFacingQuad(scene);
    testing::AddVertex(object, {5, 6, 7}, {0, 0, 1}); // used by no face: still a point
    object.vertices.Remove(1);                        // an empty slot: skipped
    settings.polymode = kPolyPoints;

    Draw(object);
    const auto& points = recorder.corners();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].position, Position({-1, 0, -1}));
    EXPECT_EQ(points[1].position, Position({-1, 0, 1})) << "slot 2 follows slot 0";
    EXPECT_EQ(points[3].position, Position({5, 6, 7}));
    for (const DrawnCorner& point : points) {
        EXPECT_EQ(point.primitive, static_cast<GLenum>(GL_POINTS));
        EXPECT_FALSE(point.normal.has_value());
        EXPECT_GE(point.call, kBindingNames.size()) << "drawn after material 0 is bound";
    }
    ExpectNoArrayLeftOn();
}

TEST_F(DrawingCalls, WireframeDrawsEachEdgeOfTheDrawnFacesOnce) {
    LookFromFront(scene, viewState);
    MeshObject& object = AddCube(scene, {0, 1}); // materials alternate: ignored in this mode
    object.faces.Remove(4);                      // one of the two triangles facing the eye
    --object.activeFaces;
    testing::LinkNeighbours(object);
    object.faces[0]->neighbours[0] = object.faces[11]; // one-sided: face 11 does not name it back
    settings.polymode = kPolyWireframe;
    struct Case {
        int32_t culling;
        int32_t antialiase;
        size_t lines;
        size_t edges;
    };
    // All 18 edges of the cube (12 sides, 6 diagonals) are still edges of present faces;
    // face 0's first edge, whose adjacency is one-sided, is drawn by both of its faces
    // rather than by neither. With culling only face 5, the one left facing the eye, is
    // outlined. Smoothed lines are blended: each of the 11 faces outlines its 3 edges.
    for (const Case c : {Case{0, 0, 19, 18}, Case{1, 0, 3, 3}, Case{0, 1, 33, 18}}) {
        SCOPED_TRACE(::testing::Message() << "culling " << c.culling << ", antialiase " << c.antialiase);
        settings.backfaceculling = c.culling;
        settings.antialiase = c.antialiase;
        recorder.clear();
        RenderScene(scene, viewState, settings, surface.aspect()); // the frame's matrices decide what is culled
        ASSERT_EQ(BindingCalls().size(), 1u);
        ExpectBindingAt(BindingCalls()[0], scene.materials[0]);
        EXPECT_EQ(recorder.count("glMaterialfv"), 4) << "no binding after the first";
        EXPECT_EQ(recorder.count("glTexImage2D"), 0);
        // The one-sided edge's second line may be left out when it adds no pixel to the
        // picture (WireframeCoverTest); every edge is drawn either way.
        const auto& corners = recorder.corners();
        ASSERT_LE(corners.size(), 2 * c.lines);
        ASSERT_GE(corners.size(), 2 * c.edges);
        std::set<std::set<std::array<double, 3>>> edges;
        for (size_t k = 0; k < corners.size(); k += 2) {
            EXPECT_EQ(corners[k].primitive, static_cast<GLenum>(GL_LINES));
            EXPECT_FALSE(corners[k].normal.has_value());
            EXPECT_FALSE(corners[k].texCoord.has_value());
            edges.insert({corners[k].position, corners[k + 1].position});
        }
        EXPECT_EQ(edges.size(), c.edges) << "every edge";
        if (c.culling != 0) {
            const Face& front = *object.faces[5];
            for (int k = 0; k < 3; ++k) {
                const std::set<std::array<double, 3>> edge = {Position(front.vertices[k]->position),
                                                              Position(front.vertices[NextCorner(k)]->position)};
                EXPECT_EQ(edges.count(edge), 1u) << "edge " << k << " of the face facing the eye";
            }
        }
        ExpectNoArrayLeftOn();
    }
}

// GL clips away a line wholly beyond one side of the view volume: such lines are not
// sent. The view reaches x = +-1.66 at the grid's distance; a line across the whole view,
// with its ends beyond opposite sides, is drawn.
TEST_F(DrawingCalls, WireframeLeavesOutTheLinesWhollyOutsideTheView) {
    LookFromFront(scene, viewState);
    MeshObject& grid = testing::AddGrid(scene, {-8, 0, -0.5f}, {16, 0, 0}, {0, 0, 1}, 16, 1); // cells 1 wide
    testing::LinkNeighbours(grid);
    settings.polymode = kPolyWireframe;
    recorder.clear();
    RenderScene(scene, viewState, settings, surface.aspect());
    const auto& gridCorners = recorder.corners();
    // The cells from x = -2 to 2 outline 3 edges each, and the sides at x = -1, 0, 1 are
    // shared: 4 * 3 + 3 lines reach into the view.
    EXPECT_EQ(gridCorners.size(), 2u * 15u);
    for (size_t k = 0; k < gridCorners.size(); k += 2)
        EXPECT_LE(std::min(std::fabs(gridCorners[k].position[0]), std::fabs(gridCorners[k + 1].position[0])), 1.0);

    MeshObject& across = testing::AddGrid(scene, {-8, 0, -0.2f}, {16, 0, 0}, {0, 0, 0.4f}, 1, 1);
    recorder.clear();
    DrawObject(scene, across, settings);
    // Unlinked, its diagonal is outlined by both faces; its short sides lie beyond the view.
    EXPECT_EQ(recorder.corners().size(), 2u * 4u) << "the long lines across the view, and only they";
}

TEST_F(DrawingCalls, EveryMaterialSwitchDrawsTheFacesBeforeItThenBinds) {
    struct Case {
        std::vector<uint16_t> faceMaterials; // repeated over the cube's 12 faces
        int switches;
    };
    const Case cases[] = {
        {{0, 1}, 11},   // alternating: one switch per face after the first
        {{0, 0, 1, 1}, 5},
        {{1}, 1},       // the first face already differs from material 0
        {{0}, 0},
    };
    for (const int polymode : {kPolyShaded, kPolyTextured}) {
        for (const Case& c : cases) {
            Scene fresh;
            scene = std::move(fresh);
            scene.materials[0].maps[kMapTexture].textureIndex = -1;
            AddMaterial(scene, {1.0f, 0.0f, 0.0f});
            const MeshObject& object = AddCube(scene, c.faceMaterials);
            settings.polymode = polymode;
            SCOPED_TRACE(::testing::Message() << "polymode " << polymode << ", switches " << c.switches);

            // The faces of each stretch of one material in slot order, from material 0 on.
            std::vector<uint16_t> runMaterials = {0};
            std::vector<std::vector<Triangle>> runFaces(1);
            for (const Face* face : object.faces.presentElements()) {
                const uint16_t material = object.faceMark(*face).material;
                if (material != runMaterials.back()) {
                    runMaterials.push_back(material);
                    runFaces.emplace_back();
                }
                runFaces.back().push_back(TriangleOf(*face));
            }

            Draw(object);
            const std::vector<size_t> bindings = BindingCalls();
            ASSERT_EQ(bindings.size(), static_cast<size_t>(1 + c.switches));
            ASSERT_EQ(runFaces.size(), bindings.size());
            for (size_t run = 0; run < bindings.size(); ++run) {
                ExpectBindingAt(bindings[run], scene.materials[runMaterials[run]]);
                const size_t next = run + 1 < bindings.size() ? bindings[run + 1] : recorder.calls().size();
                std::vector<Triangle> drawn = TrianglesDrawnBetween(bindings[run], next);
                std::sort(drawn.begin(), drawn.end());
                std::sort(runFaces[run].begin(), runFaces[run].end());
                EXPECT_EQ(drawn, runFaces[run]) << "the faces of stretch " << run << " under its own binding";
            }
            ExpectNoArrayLeftOn();
        }
    }
}

TEST_F(DrawingCalls, NormalsFollowTheShadeMode) {
    MeshObject& object = AddCube(scene, {0});
    struct Case {
        int32_t polymode;
        int32_t shademode;
        const char* drawCall; // smooth faces share their vertices; flat ones cannot
    };
    const Case cases[] = {
        {kPolyShaded, 1, "glDrawElements"},
        {kPolyShaded, 0, "glDrawArrays"},
        {kPolyTextured, 1, "glDrawElements"},
        {kPolyTextured, 0, "glDrawArrays"},
    };
    for (const Case& c : cases) {
        settings.polymode = c.polymode;
        settings.shademode = c.shademode;
        SCOPED_TRACE(::testing::Message() << "polymode " << c.polymode << ", shademode " << c.shademode);
        Draw(object);
        EXPECT_GE(recorder.count(c.drawCall), 1);
        const auto& corners = recorder.corners();
        ASSERT_EQ(corners.size(), 36u);
        for (size_t k = 0; k < corners.size(); ++k) {
            const Face& face = *object.faces[k / 3]; // one block: slot order
            const Vertex& vertex = *face.vertices[k % 3];
            ASSERT_TRUE(corners[k].normal.has_value());
            EXPECT_EQ(*corners[k].normal, Position(c.shademode == 0 ? face.normal : vertex.normal)) << "corner " << k;
            EXPECT_EQ(corners[k].position, Position(vertex.position));
            EXPECT_EQ(corners[k].texCoord.has_value(), c.polymode == kPolyTextured);
        }
        ExpectNoArrayLeftOn();
    }
}

TEST_F(DrawingCalls, FacesAcrossStorageBlocksAreDrawnOnceEach) {
    // Slot arrays grown one slot at a time keep small blocks: this grid's 25 vertices
    // take two of them, and some faces have corners in both.
    MeshObject& object = testing::AddFacingQuad(scene, 4);
    ASSERT_GT(object.vertices.blockCount(), 1u);
    settings.polymode = kPolyTextured;
    for (const int32_t shademode : {1, 0}) {
        settings.shademode = shademode;
        Draw(object);
        std::vector<Triangle> drawn = TrianglesDrawnBetween(0, recorder.calls().size());
        std::vector<Triangle> faces;
        for (const Face* face : object.faces.presentElements()) faces.push_back(TriangleOf(*face));
        std::sort(drawn.begin(), drawn.end());
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(drawn, faces) << "shademode " << shademode;
        for (const DrawnCorner& corner : recorder.corners()) {
            ASSERT_TRUE(corner.normal.has_value());
            EXPECT_EQ(*corner.normal, Position({0, -1, 0}));
        }
    }
    EXPECT_GE(recorder.count("glDrawArrays"), 1);
}

TEST_F(DrawingCalls, FacesGlWouldDrawNothingOfAreNotSent) {
    LookFromFront(scene, viewState); // 32 x 32: about 9.7 pixels a unit at the origin
    settings.polymode = kPolyShaded;
    auto sentTriangles = [&] {
        recorder.clear();
        RenderScene(scene, viewState, settings, surface.aspect());
        return TrianglesDrawnBetween(0, recorder.calls().size());
    };

    // Culling on: of the cube only the two triangles of the side facing the eye.
    {
        AddCube(scene, {0});
        settings.backfaceculling = 1;
        const std::vector<Triangle> drawn = sentTriangles();
        ASSERT_EQ(drawn.size(), 2u);
        for (const Triangle& triangle : drawn)
            for (const auto& corner : triangle) EXPECT_EQ(corner[1], -0.5) << "a corner off the side y = -0.5";
        settings.backfaceculling = 0;
        EXPECT_EQ(sentTriangles().size(), 12u);
    }

    // Two triangles of a fifth of a pixel: one between the pixel centres around the
    // middle of the frame, one over the centre of the pixel up and right of it.
    Scene tiny;
    scene = std::move(tiny);
    LookFromFront(scene, viewState);
    MeshObject& object = testing::AddObject(scene);
    const float pixel = 1.0f / 9.66f, half = 0.2f * pixel;
    for (const Vec3 centre : {Vec3{0, 0, 0}, Vec3{0.5f * pixel, 0, 0.5f * pixel}}) {
        const int first = object.vertexSlots();
        testing::AddVertex(object, centre + Vec3{-half, 0, -half}, {0, -1, 0});
        testing::AddVertex(object, centre + Vec3{half, 0, -half}, {0, -1, 0});
        testing::AddVertex(object, centre + Vec3{0, 0, half}, {0, -1, 0});
        testing::AddFace(object, first, first + 1, first + 2);
    }
    const std::vector<Triangle> drawn = sentTriangles();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], TriangleOf(*object.faces[1]));
    surface.Finish();
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) lit += surface.pixelAt(x, y)[0] + surface.pixelAt(x, y)[1] > 0 ? 1 : 0;
    EXPECT_EQ(lit, 1) << "the pixel whose centre the second triangle covers";
}

TEST_F(DrawingCalls, TexCoordsPassThroughSlotZeroOfTheCurrentMaterial) {
    MeshObject& object = testing::AddFacingQuad(scene, 1, 1);
    MaterialMap& map = scene.materials[1].maps[kMapTexture];
    map.uScale = 2.0f;
    map.vScale = 0.5f;
    map.uOffset = 0.25f;
    map.vOffset = -0.125f;
    map.rotation = 30.0f;
    settings.polymode = kPolyTextured;

    Draw(object);
    const auto& corners = recorder.corners();
    ASSERT_EQ(corners.size(), 6u);
    for (size_t k = 0; k < corners.size(); ++k) {
        const Vertex& corner = *object.faces[k / 3]->vertices[k % 3];
        float u = object.texCoordOf(corner)[0], v = object.texCoordOf(corner)[1];
        TransformMapCoords(u, v, map);
        ASSERT_TRUE(corners[k].texCoord.has_value());
        EXPECT_NEAR((*corners[k].texCoord)[0], u, 1e-5) << "corner " << k;
        EXPECT_NEAR((*corners[k].texCoord)[1], v, 1e-5) << "corner " << k;
    }
}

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
    const Case cases[] = {
        {"textured RGB", kPolyTextured, 3, true, 0, {3, 4, 4, GL_RGB, 1}, GL_TEXTURE_2D},
        {"textured grey", kPolyTextured, 1, true, 0, {1, 4, 4, GL_LUMINANCE, 1}, GL_TEXTURE_2D},
        {"shaded mode ignores the texture", kPolyShaded, 3, true, 0, {}, 0},
        {"copy not made yet", kPolyTextured, 3, false, 0, {}, 0},
        {"index past the table", kPolyTextured, 3, true, 1, {}, 0},
        {"negative index", kPolyTextured, 3, true, -100, {}, 0},
        {"no map", kPolyTextured, 0, false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene fresh;
        scene = std::move(fresh);
        scene.materials[0].maps[kMapTexture].textureIndex = -1;
        if (c.textureBytesPerPixel != 0) {
            const int index = AddTexture(scene, 0, 4, 4, c.textureBytesPerPixel == 3 ? rgb : grey,
                                         c.textureBytesPerPixel);
            if (!c.withPixels) scene.textures[0].glPixels.clear();
            scene.materials[0].maps[kMapTexture].textureIndex = index + c.indexShift;
        }
        settings.polymode = c.polymode;
        recorder.clear();
        BindMaterial(scene, scene.materials[0], c.polymode == kPolyTextured, true);
        const auto& calls = recorder.calls();
        ASSERT_GE(calls.size(), 6u);
        EXPECT_EQ(calls.back().name, c.texturing == GL_TEXTURE_2D ? "glEnable" : "glDisable");
        EXPECT_EQ(calls.back().arg(0), GL_TEXTURE_2D);
        const std::vector<GlCall> images = recorder.matching("glTexImage2D");
        if (c.texturing != GL_TEXTURE_2D) {
            EXPECT_EQ(calls.size(), 6u) << "the colours and glDisable only\n" << recorder.Listing();
            continue;
        }
        // A new scene's texture at an index already used: its own image, not the old one.
        ASSERT_EQ(images.size(), 1u);
        const GlCall& image = images[0];
        EXPECT_EQ(std::vector<double>({image.arg(2), image.arg(3), image.arg(4), image.arg(6), image.arg(8)}), c.image);
        EXPECT_EQ(recorder.matching("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}).size(), 1u);
    }
}

TEST_F(DrawingCalls, ModeTwoDisablesTexturingAtEveryBindingEvenWithATexture) {
    AddTexture(scene, 0, 4, 4, std::vector<uint8_t>(48, 255));
    AddTexture(scene, 1, 4, 4, std::vector<uint8_t>(48, 255));
    const MeshObject& object = AddCube(scene, {0, 1});
    settings.polymode = kPolyShaded;
    Draw(object);
    EXPECT_EQ(recorder.count("glTexImage2D") + recorder.count("glBindTexture"), 0);
    EXPECT_EQ(recorder.count([](const GlCall& call) { return call.is("glEnable"); }), 0);
    EXPECT_EQ(static_cast<int>(recorder.matching("glDisable", {GL_TEXTURE_2D}).size()), 12);

    // The textured mode binds the texture at the first binding too, not only at switches,
    // and uploads each of the two once however often it is bound.
    settings.polymode = kPolyTextured;
    Draw(object);
    EXPECT_EQ(static_cast<int>(recorder.matching("glEnable", {GL_TEXTURE_2D}).size()), 12);
    EXPECT_EQ(recorder.count("glBindTexture"), 12);
    EXPECT_EQ(static_cast<int>(recorder.matching("glTexImage2D", {GL_TEXTURE_2D, 0, 3, 4, 4}).size()), 2);
    const int firstDraw = std::max(recorder.find("glDrawElements"), recorder.find("glDrawArrays"));
    ASSERT_GE(firstDraw, 0);
    EXPECT_LT(recorder.find("glTexImage2D"), firstDraw);
}

TEST_F(DrawingCalls, MaterialColoursAsHandedToGl) {
    Material& material = scene.materials[1];
    const float specular[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    std::copy(std::begin(specular), std::end(specular), material.specular);
    material.shininessStrength = 0.5f;
    material.shininess = 0.25f;
    material.selfIllumination = 0.5f;
    recorder.clear();
    BindMaterial(scene, material, false, false);

    const auto& calls = recorder.calls();
    EXPECT_EQ(calls[1].args, std::vector<double>({GL_FRONT_AND_BACK, GL_DIFFUSE, 1, 0, 0, 1}));
    EXPECT_EQ(calls[2].args, std::vector<double>({GL_FRONT_AND_BACK, GL_SPECULAR, 0.25, 0.125, 0.5, 0.75}));
    EXPECT_EQ(calls[3].args, std::vector<double>({GL_FRONT_AND_BACK, GL_SHININESS, 25}));
    EXPECT_EQ(calls[4].args, std::vector<double>({GL_FRONT_AND_BACK, GL_EMISSION, 0.5, 0, 0, 0.75}));

    material.selfIllumination = 0.0f;
    recorder.clear();
    BindMaterial(scene, material, false, false);
    EXPECT_EQ(recorder.calls()[4].args, std::vector<double>({GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 0.75}));
}

TEST_F(DrawingCalls, UnknownModeDrawsNothingAndNoMaterialsBindsNothing) {
    MeshObject& object = AddCube(scene, {0, 1});
    settings.polymode = 7;
    Draw(object);
    EXPECT_EQ(recorder.count("glDrawElements") + recorder.count("glDrawArrays"), 0);
    EXPECT_TRUE(recorder.corners().empty());

    // A scene left without materials: faces draw with no binding, and nothing reads the
    // empty material table (nor the out-of-range material 1 of every other face).
    scene.materials.clear();
    settings.polymode = kPolyTextured;
    Draw(object);
    EXPECT_EQ(recorder.count("glMaterialfv"), 0);
    EXPECT_EQ(recorder.corners().size(), 36u);
}

} // namespace
} // namespace vistrel
