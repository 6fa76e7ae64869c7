/*
 * Encodes scene descriptions to bytes and checks what comes of them when the file is valid.
 * Build3dpFile returns the bytes and fills a File3dpLayout with named offsets, which the tests use
 * to patch single bytes and to predict where parsing ends. ParseValid then parses, runs
 * FindBrokenInvariant and hands back the scene for field checks. Two tests leave the parser out:
 * one calls ComputeNormals on a mesh made by hand, the other checks the byte layout of encoded
 * split records.
 */
#include "ParsedSceneChecks.h"
#include "support/Scene3dpBuilder.h"

#include "format3dp/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vistrel {
namespace {

using namespace vistrel::testing;

// Parses and insists on success, printing the refusal otherwise.
ParseOutcome ParseValid(const std::vector<uint8_t>& file) {
    // The checks here are EXPECT, not ASSERT, because googletest's fatal assertions only compile
    // in functions that return void. A refused file therefore still comes back to the caller,
    // which must test ok before it touches the scene.
    ParseOutcome outcome = ParseFile(file);
    EXPECT_TRUE(outcome.ok) << outcome.error.ToString();
    if (outcome.ok) {
        EXPECT_EQ(FindBrokenInvariant(*outcome.scene), "");
    }
    return outcome;
}

// The small scene made larger by a camera, two lights, a material and an object.
// ReadsEveryFieldOfARichScene repeats these numbers as literals, so a change here has to be made
// there too.
File3dpScene RichScene() {
    File3dpScene scene = SmallFile3dpScene();
    scene.boundsMin = {-1, -2, -3};
    scene.boundsMax = {3, 2, 1};
    scene.headlight = 0;
    scene.backfaceCulling = 1;
    scene.textureInterpolation = 1;
    scene.ambient = {0.1f, 0.2f, 0.3f};
    scene.background = {0.4f, 0.5f, 0.6f};
    scene.cameras.push_back(File3dpCamera{"top", {0, 0, 9}, {0, 0, 0}, 30.0f});
    // The fourth and fifth fields are position and target, and the last two numbers are the
    // cosines of hotspot and falloff, in that order.
    scene.lights.push_back(File3dpLight{"spot", 1, {1, 1, 1}, {0, 0, 4}, {0, 0, 0}, 0.9f, 0.8f});
    scene.lights.push_back(File3dpLight{"odd", 2, {1, 1, 1}, {1, 0, 0}, {1, 3, 0}, 0.7f, 0.6f});
    File3dpMaterial second;
    second.name = "second";
    std::strcpy(second.maps[kMapBump].fileName, "bump.wlm");
    second.maps[kMapBump].rotation = 90.0f;
    second.maps[kMapOpacity].amount = 55; // fileName empty: unused, one byte in the file
    scene.materials.push_back(second);
    FixtureMesh other = TwoTriangleSquare("other");
    // Material 1 exists only because of the push_back above; with the small scene's single
    // material this face would be refused as out of range.
    other.faces[1]->material = 1;
    other.groups[0].splitCount = 5;
    other.groups.push_back(FixtureGroup{1, 7, 3, {11, 12}, 0, 0});
    scene.objects.push_back(other);
    return scene;
}

TEST(SceneParser, ReadsEveryFieldOfARichScene) {
    File3dpLayout layout;
    const std::vector<uint8_t> file = Build3dpFile(RichScene(), &layout);
    const ParseOutcome parsed = ParseValid(file);
    ASSERT_TRUE(parsed.ok);
    const Scene& scene = *parsed.scene;

    EXPECT_EQ(parsed.endPosition, 6 + layout.sceneChunkLength);
    EXPECT_EQ(parsed.depth, -1);

    EXPECT_EQ(scene.boundsMin, Vec3(-1, -2, -3));
    EXPECT_EQ(scene.boundsMax, Vec3(3, 2, 1));
    // The centre is the midpoint of the bounds: (-1 + 3) / 2 = 1, (-2 + 2) / 2 = 0, (-3 + 1) / 2 =
    // -1. The size is their diagonal, with 4 units along each axis.
    EXPECT_EQ(scene.center, Vec3(1, 0, -1));
    EXPECT_FLOAT_EQ(scene.size, std::sqrt(16.0f + 16.0f + 16.0f));
    EXPECT_EQ(parsed.flags.headlight, 0);
    EXPECT_EQ(parsed.flags.backfaceCulling, 1);
    EXPECT_EQ(parsed.flags.textureInterpolation, 1);
    EXPECT_EQ(scene.headlight, 0);
    EXPECT_EQ(scene.textureInterpolation, 1);
    EXPECT_EQ(scene.ambient, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(scene.background, Vec3(0.4f, 0.5f, 0.6f));

    ASSERT_EQ(scene.cameraCount(), 2);
    const Camera& front = scene.cameras[0];
    EXPECT_EQ(front.name, "front");
    EXPECT_EQ(front.eye, Vec3(0, -5, 1));
    EXPECT_EQ(front.fov, 60.0f); // kept; only the view is set to 45
    EXPECT_EQ(front.up, Vec3(0, 0, 1));
    EXPECT_EQ(front.axisZ, FreshCamera().axisZ); // the fresh frame is not rebuilt
    EXPECT_EQ(scene.cameras[1].name, "top");
    EXPECT_EQ(scene.currentCamera, -1); // the control picks the view

    ASSERT_EQ(scene.lightCount(), 3);
    EXPECT_EQ(scene.lights[0].type, kOmniLight);
    EXPECT_EQ(scene.lights[0].color, Vec3(1, 0.5f, 0.25f));
    EXPECT_EQ(scene.lights[1].type, kSpotLight);
    // The description gives no direction. It is derived as target minus position, here (0, 0, -4),
    // scaled to unit length.
    EXPECT_EQ(scene.lights[1].direction, Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(scene.lights[1].cosFalloff, 0.8f);
    EXPECT_EQ(scene.lights[2].type, 2); // reads the spot fields, though drawn as omni
    EXPECT_EQ(scene.lights[2].target, Vec3(1, 3, 0));
    EXPECT_EQ(scene.lights[2].direction, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(scene.lights[2].cosHotspot, 0.7f);

    ASSERT_EQ(scene.materialCount(), 2); // no "Default" left over
    const Material& paint = scene.materials[0];
    EXPECT_EQ(paint.name, "paint");
    EXPECT_EQ(paint.diffuse[0], 0.5f);
    EXPECT_EQ(paint.shading, 3);
    EXPECT_STREQ(paint.maps[kMapTexture].fileName, "paint.wlm");
    EXPECT_EQ(paint.maps[kMapTexture].amount, 100);
    EXPECT_EQ(paint.maps[kMapTexture].textureIndex, 7); // the file's placeholder
    const Material& second = scene.materials[1];
    EXPECT_STREQ(second.maps[kMapBump].fileName, "bump.wlm");
    EXPECT_EQ(second.maps[kMapBump].rotation, 90.0f);
    const MaterialMap unused{};
    EXPECT_EQ(std::memcmp(&second.maps[kMapOpacity], &unused, sizeof unused), 0); // stays all zero
    // A map without a file name takes just its one zero byte, with no amount or rotation after it.
    // The 55 set in RichScene therefore never reaches the file.
    EXPECT_EQ(layout.at("material 1 map 3") - layout.at("material 1 map 2"), 1u);

    ASSERT_EQ(scene.objectCount(), 2);
    const MeshObject& square = *scene.objects[0];
    EXPECT_EQ(square.name, "square");
    EXPECT_NE(square.hasTexCoords, 0);
    ASSERT_EQ(square.vertexSlots(), 4);
    EXPECT_EQ(square.vertices[3]->position, Vec3(1, 1, 0));
    EXPECT_EQ(square.texCoordAt(3)[0], 1.0f);
    const Face& lower = *square.faces[0];
    const Face& upper = *square.faces[1];
    EXPECT_EQ(lower.vertices[2], square.vertices[2]);
    // Neighbour k lies across the edge from corner k to the next corner. The shared edge is edge 1
    // of lower but edge 0 of upper, so a reader that reused one face's index for the other would
    // fail here.
    EXPECT_EQ(lower.neighbours[1], &upper);
    EXPECT_EQ(lower.neighbours[0], nullptr);
    EXPECT_EQ(upper.neighbours[0], &lower);
    EXPECT_EQ(lower.normal, Vec3(0, 0, 1));
    EXPECT_EQ(square.vertices[1]->normal, Vec3(0, 0, 1));
    // Vertex 1 is an end of the shared edge, so both triangles are in its list; vertex 0 belongs
    // to one alone.
    EXPECT_EQ(square.vertices[1]->FaceListLength(), 2);
    EXPECT_EQ(square.vertices[0]->FaceListLength(), 1);
    EXPECT_EQ(square.appliedSplits, -1);

    const MeshObject& other = *scene.objects[1];
    EXPECT_EQ(other.splitTotal, 12); // 5 + 7 announced
    ASSERT_EQ(other.groupCount(), 2);
    EXPECT_EQ(other.groups[1].anchorFace, 1);
    EXPECT_EQ(other.groups[1].reserved[1], 12);
    EXPECT_EQ(other.groups[1].splitCount, 0); // from now on: records received
    EXPECT_EQ(other.groups[1].appliedIndex, -1);
    // Material and group are kept in the mark of the face slot, not in the Face object.
    EXPECT_EQ(other.faces.mark(1).material, 1);

    // Drawing order: the object read last first.
    EXPECT_EQ(scene.objectList, scene.objects[1].get());
    // objectList chains the objects held in scene.objects through their next pointers, and each
    // object read goes to the front. Two objects therefore give 1, then 0, then null.
    EXPECT_EQ(scene.objectList->next, scene.objects[0].get());
    EXPECT_EQ(scene.objectList->next->next, nullptr);
}

// Calls ParseBaseScene directly because the state it leaves behind matters: the same reader must
// be able to carry on with BeginChunk inside the scene chunk. If parsing had already consumed the
// header of the splits, streaming would start at the wrong byte.
TEST(SceneParser, LeavesTheReaderWhereTheSplitStreamBegins) {
    File3dpScene description = SmallFile3dpScene();
    description.totalSplits = 41;
    File3dpLayout layout;
    const std::vector<uint8_t> file = Build3dpFile(description, &layout);
    MemoryStream stream{std::span<const uint8_t>(file)};
    // The scene chunk begins after 6 bytes, and ParseBaseScene expects the reader to stand on that
    // chunk's header.
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    Scene scene;
    SceneFileFlags flags;
    Diagnostic error;
    ASSERT_TRUE(ParseBaseScene(reader, scene, flags, error)) << error.ToString();
    EXPECT_EQ(stream.GetPosition(), layout.at("splits"));
    ASSERT_TRUE(reader.BeginChunk());
    EXPECT_EQ(reader.chunkType, 6);
    uint8_t total[4] = {};
    ASSERT_EQ(reader.Read(total, 4), 4u);
    // Numbers are stored low byte first, so 41 shows up whole in the first byte.
    EXPECT_EQ(total[0], 41);
}

// Small files that must parse, each with what it must give.
struct ValidCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing. make has to fill
    // both layout and file; the scene it returns is not used by the test.
    File3dpScene (*make)(File3dpLayout& layout, std::vector<uint8_t>& file);
    void (*check)(const Scene& scene, const SceneFileFlags& flags);
};

// Returns the scene so that a case can end in one statement. It overwrites file, so a case that
// patches bytes must do so after this call.
File3dpScene Build(File3dpScene scene, File3dpLayout& layout, std::vector<uint8_t>& file) {
    file = Build3dpFile(scene, &layout);
    return scene;
}

// In chunks, an entry with nullopt asks the builder for its own contents for that type, while an
// entry with bytes gets exactly those contents. The list also sets the order of the sub-chunks.
const ValidCase kValidCases[] = {
    {"NoCamerasChunk",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         s.cameras.clear();
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) {
         EXPECT_EQ(s.cameraCount(), 0);
         EXPECT_EQ(s.currentCamera, -1);
     }},
    {"CameraCountZero",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         s.cameras.clear();
         // Listing type 2 outright makes the builder write a cameras chunk although there are no
         // cameras, so the file holds a count of 0 rather than no chunk at all.
         s.chunks = {{2, std::nullopt}, {3, std::nullopt}, {4, std::nullopt}, {5, std::nullopt}};
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) { EXPECT_EQ(s.cameraCount(), 0); }},
    {"HeadlightByteFFIsMinusOne",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         // Flag bytes are read as signed: 0xFF becomes -1 and 0x80 becomes -128. Unsigned reading
         // would give 255 and 128.
         s.headlight = 0xFF;
         s.textureInterpolation = 0x80;
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags& flags) {
         EXPECT_EQ(flags.headlight, -1);
         EXPECT_EQ(s.headlight, -1);
         EXPECT_EQ(s.textureInterpolation, -128);
     }},
    {"SubChunksInReverseOrderWithUnknownOnesSkipped",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         // An unknown chunk whose contents look like a duplicate objects chunk.
         s.chunks = {{77, std::vector<uint8_t>{5, 0, 6, 0, 0, 0, 1, 2}},
                     {5, std::nullopt}, {4, std::nullopt}, {0, std::vector<uint8_t>{}}, {3, std::nullopt},
                     {2, std::nullopt}, {65535, std::vector<uint8_t>(300, 0xEE)}};
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) {
         // A count of 1 also shows that the type 5 header inside chunk 77 was never entered. Had
         // it been, the real objects chunk would have been refused as a second one.
         EXPECT_EQ(s.objectCount(), 1);
         EXPECT_EQ(s.materialCount(), 1);
         EXPECT_EQ(s.cameraCount(), 1);
         EXPECT_EQ(s.lightCount(), 1);
     }},
    {"UnreadBytesAtTheEndOfASubChunkAreSkipped",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         s.cameras.clear();
         // A cameras chunk holding count 0 and then three bytes nobody reads.
         s.chunks = {{2, std::vector<uint8_t>{0, 0, 0, 0, 9, 9, 9}}, {4, std::nullopt}, {5, std::nullopt}};
         // After the count the reader stands on the first 9. It must move on by the chunk's
         // length, 6 + 7 = 13 bytes from the chunk's start; reading on from where it stood would
         // take the two bytes 9, 9 for the next chunk's type.
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) {
         EXPECT_EQ(s.cameraCount(), 0);
         EXPECT_EQ(s.objectCount(), 1);
     }},
    {"NoMaterialsAndNoFacesLeavesNoMaterial",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s;
         // Without faces nothing refers to a material, so having none is accepted. Once a face
         // exists, the same lack is refused.
         FixtureMesh points;
         points.vertices = {FixtureVertex{{1, 2, 3}}};
         s.objects = {points};
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) {
         EXPECT_EQ(s.materialCount(), 0);
         ASSERT_EQ(s.objectCount(), 1);
         EXPECT_EQ(s.objects[0]->vertices[0]->normal, Vec3()); // used by no face
     }},
    {"EmptySlotsOfAnyOtherTagTakeOneByte",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         FixtureMesh& mesh = s.objects[0];
         mesh.vertices.insert(mesh.vertices.begin() + 1, std::nullopt); // slot 1 empty
         mesh.faces.insert(mesh.faces.begin(), std::nullopt);            // slot 0 empty
         for (auto& face : mesh.faces) {
             if (!face) continue;
             // Inserting slot 1 moved the old vertices 1 to 3 up by one. The comparison adds 0 or
             // 1, so corner 0 stays and corner 3 becomes 4.
             for (int32_t& c : face->corners) c += c >= 1;
             // The empty slot in front moves each real neighbour up by one, while a negative
             // value, meaning no neighbour, must stay as it is.
             for (int32_t& n : face->neighbours) n += n >= 0;
         }
         // The offsets below exist only after this call. Each patch swaps one tag byte for
         // another, so nothing moves and the later offset still holds.
         Build(s, l, f);
         PatchU8(f, l.at("object 0 vertexSlots") + 8 + 21, 7);   // after vertex 0 (1 + 12 + 8)
         PatchU8(f, l.at("object 0 activeFaces") + 4, 0xFF);     // face slot 0's tag
         return s;
     },
     [](const Scene& s, const SceneFileFlags&) {
         const MeshObject& mesh = *s.objects[0];
         EXPECT_EQ(mesh.vertexSlots(), 5);
         EXPECT_EQ(mesh.vertices[1], nullptr);
         EXPECT_EQ(mesh.vertices[4]->position, Vec3(1, 1, 0));
         EXPECT_EQ(mesh.faces[0], nullptr);
         EXPECT_EQ(mesh.faces[1]->neighbours[1], mesh.faces[2]);
     }},
    {"MaterialsAfterObjects",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         // The faces are read before the number of materials is known, so their range check has to
         // wait until the materials chunk has been read too.
         s.chunks = {{5, std::nullopt}, {4, std::nullopt}};
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) { EXPECT_EQ(s.materialCount(), 1); }},
    {"WideFacesByChoiceInASmallObject",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         // The tag of a face entry tells its form. A parser that worked it out from the slot
         // counts would misread this file.
         s.objects[0].wideFaces = true;
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) {
         EXPECT_EQ(s.objects[0]->faces[1]->neighbours[0], s.objects[0]->faces[0]);
     }},
    {"FacesWithAnyGroupWhenThereAreNoGroups",
     [](File3dpLayout& l, std::vector<uint8_t>& f) {
         File3dpScene s = SmallFile3dpScene();
         s.objects[0].groups.clear();
         // In an object with groups, 9 would have to be in range. With no groups there is nothing
         // to check it against, and the number is kept as read.
         s.objects[0].faces[1]->group = 9;
         return Build(s, l, f);
     },
     [](const Scene& s, const SceneFileFlags&) { EXPECT_EQ(s.objects[0]->faces.mark(1).group, 9); }},
};

class ValidFile : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidFile, Parses) {
    File3dpLayout layout;
    std::vector<uint8_t> file;
    GetParam().make(layout, file);
    const ParseOutcome parsed = ParseValid(file);
    ASSERT_TRUE(parsed.ok);
    // Checked for each case, so a skipped chunk or a patched tag cannot leave the parser short of
    // the end unnoticed.
    EXPECT_EQ(parsed.endPosition, 6 + layout.sceneChunkLength);
    GetParam().check(*parsed.scene, parsed.flags);
}

INSTANTIATE_TEST_SUITE_P(SceneParser, ValidFile, ::testing::ValuesIn(kValidCases),
                         [](const auto& info) { return info.param.name; });

// One object whose only two faces sit in face slots 0 and `lastSlot`, sharing an edge.
FixtureMesh FarApartPair(size_t vertexSlots, size_t faceSlots) {
    // Needs at least 4 vertex slots and 2 face slots; with fewer, the last slot would be one that
    // is already taken. Slots not assigned below stay empty.
    FixtureMesh mesh;
    mesh.name = "far";
    mesh.vertices.resize(vertexSlots);
    const size_t last = vertexSlots - 1;
    mesh.vertices[0] = FixtureVertex{{0, 0, 0}};
    mesh.vertices[1] = FixtureVertex{{1, 0, 0}};
    mesh.vertices[2] = FixtureVertex{{0, 1, 0}};
    mesh.vertices[last] = FixtureVertex{{1, -1, 0}};
    mesh.faces.resize(faceSlots);
    FixtureFace a;
    a.corners[0] = 0, a.corners[1] = 1, a.corners[2] = 2;
    a.neighbours[0] = static_cast<int32_t>(faceSlots - 1);
    FixtureFace b;
    // The shared edge runs from 0 to 1 in the first face and from 1 to 0 in this one, as it must
    // when both are wound the same way. It lies between corners 0 and 1 in both, hence
    // neighbours[0] in both.
    b.corners[0] = 1, b.corners[1] = 0, b.corners[2] = static_cast<int32_t>(last);
    b.neighbours[0] = 0;
    mesh.faces[0] = a;
    mesh.faces[faceSlots - 1] = b;
    return mesh;
}

struct SlotCountCase {
    size_t vertexSlots;
    size_t faceSlots;
    uint8_t expectedTag; // 2 narrow, 1 wide
};

class SlotCounts : public ::testing::TestWithParam<SlotCountCase> {};

// 65535 slots keep the narrow form (and a reference of 65535 names slot 65534); 65536 in
// either array switch to the wide form.
TEST_P(SlotCounts, FarReferencesResolveInEitherForm) {
    const SlotCountCase& c = GetParam();
    File3dpScene description = SmallFile3dpScene();
    description.objects = {FarApartPair(c.vertexSlots, c.faceSlots)};
    File3dpLayout layout;
    const std::vector<uint8_t> file = Build3dpFile(description, &layout);
    // Fatal, because with the wrong tag the rest would pass while testing the other form.
    ASSERT_EQ(file[layout.at("object 0 face 0")], c.expectedTag);
    const ParseOutcome parsed = ParseValid(file);
    ASSERT_TRUE(parsed.ok);
    const MeshObject& mesh = *parsed.scene->objects[0];
    const Face* far = mesh.faces[c.faceSlots - 1];
    ASSERT_NE(far, nullptr);
    // The index counts empty slots too, so with 65535 slots it is 65534, although only two faces
    // are present.
    EXPECT_EQ(far->index, static_cast<int32_t>(c.faceSlots - 1));
    EXPECT_EQ(mesh.faces[0]->neighbours[0], far);
    EXPECT_EQ(far->vertices[2], mesh.vertices[c.vertexSlots - 1]);
    EXPECT_EQ(mesh.activeFaces, 2);
}

INSTANTIATE_TEST_SUITE_P(SceneParser, SlotCounts,
                         ::testing::Values(SlotCountCase{65535, 65535, 2}, SlotCountCase{65536, 8, 1},
                                           SlotCountCase{8, 65536, 1}));

// The cross products of the two triangles have lengths 2 and 10. Averaging unit normals gives
// vertex 0 the same y and z, about 0.707; weighting by area would give a y of about 0.98.
TEST(ComputeNormals, AveragesUnitFaceNormalsAndLeavesUnusedVerticesZero) {
    MeshObject mesh;
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 5), Vec3(9, 9, 9)}) {
        Vertex& vertex = mesh.vertices.Append();
        vertex.position = p;
        vertex.index = static_cast<int32_t>(mesh.vertices.size() - 1);
        vertex.normal = Vec3(7, 7, 7); // stale
    }
    // Two faces meeting at a right angle along the x axis: normals +z and +y.
    const int corners[2][3] = {{0, 1, 2}, {0, 3, 1}};
    for (const auto& c : corners) {
        Face& face = mesh.faces.Append();
        for (int k = 0; k < 3; ++k) face.vertices[k] = mesh.vertices[c[k]];
    }
    ComputeNormals(mesh);
    EXPECT_EQ(mesh.faces[0]->normal, Vec3(0, 0, 1));
    EXPECT_EQ(mesh.faces[1]->normal, Vec3(0, 1, 0));
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(mesh.vertices[0]->normal.y, h, 1e-6f);
    EXPECT_NEAR(mesh.vertices[1]->normal.z, h, 1e-6f);
    EXPECT_EQ(mesh.vertices[2]->normal, Vec3(0, 0, 1));
    EXPECT_EQ(mesh.vertices[4]->normal, Vec3()); // used by no face
    EXPECT_EQ(mesh.vertices[4]->index, 4);       // indices keep the slots
}

// Bytes 0 to 9 are laid out alike in both forms. The fixed part that follows takes 50 or 70 bytes,
// and its last ten fields, from byte 40, are references of 2 or 4 bytes, which accounts for the
// difference of 20. The moved faces come last.
TEST(Scene3dpBuilder, SplitRecordsHaveTheNarrowAndWideLayouts) {
    FixtureSplit split;
    split.objectIndex = 2;
    split.groupIndex = 1;
    split.record.leftCorner = 2;
    split.record.priority = 0.5f;
    split.record.splitVertex = 0x1234;
    split.record.rightOuter[1] = 77;
    split.record.movedFaces = {5, 6, 7};
    const auto narrow = Encode3dpSplitRecord(split, false);
    const auto wide = Encode3dpSplitRecord(split, true);
    // With three moved faces this is 66 bytes, against 10 + 70 + 12 = 92 in the wide form.
    EXPECT_EQ(narrow.size(), 10u + 50 + 2 * 3);
    EXPECT_EQ(wide.size(), 10u + 70 + 4 * 3);
    EXPECT_EQ(narrow[0], 2);
    EXPECT_EQ(narrow[4], 1);
    EXPECT_EQ(narrow[8], 3);  // moved-face count
    EXPECT_EQ(narrow[14], 2); // leftCorner
    EXPECT_EQ(narrow[40], 0x34);
    EXPECT_EQ(narrow[41], 0x12);
    // rightOuter[1] is the tenth and last reference: byte 58 here, and byte 76 in the wide form.
    EXPECT_EQ(narrow[40 + 2 * 9], 77);
    EXPECT_EQ(narrow[60], 5);
    EXPECT_EQ(wide[40 + 4 * 9], 77);
    // The wide references end at 40 + 4 * 10 = 80, so the second moved face starts at 84.
    EXPECT_EQ(wide[80 + 4], 6);
}

} // namespace
} // namespace vistrel
