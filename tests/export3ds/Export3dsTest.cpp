// The 3DS export, read back twice: by a chunk walker of our own (every length, every
// field) and by Assimp, a reader that other programs use (triangles, materials, maps,
// lights, cameras).

#include "ChunkTree3ds.h"
#include "Export3dsFixture.h"

#include "export3ds/Export3ds.h"

#include <gtest/gtest.h>

#include <assimp/material.h>

#include <cmath>
#include <cstring>
#include <set>

namespace vistrel::testing {
namespace {

// A malformed tree is a non-fatal failure: `problem` is reported, but whatever tree was read is
// returned and the test goes on with it. Keep the result in a named variable, because SceneData
// and NamedObjects hand out references and pointers into it.
Chunk3ds Tree(const std::vector<uint8_t>& bytes) {
    std::string problem;
    Chunk3ds main = ReadChunkTree(bytes, problem);
    EXPECT_EQ(problem, "");
    return main;
}

const Chunk3ds& SceneData(const Chunk3ds& main) { return main.One(0x3D3D); }

// The 0x4000 chunks whose body is `bodyId`, in file order.
std::vector<const Chunk3ds*> NamedObjects(const Chunk3ds& main, uint16_t bodyId) {
    // Meshes, lights and cameras all sit in 0x4000 chunks that begin with a name; the chunk inside
    // tells them apart: 0x4100 for a mesh, 0x4600 for a light, 0x4700 for a camera. The pointers
    // stay valid only as long as `main` does.
    std::vector<const Chunk3ds*> found;
    for (const Chunk3ds* object : SceneData(main).All(0x4000))
        if (object->Has(bodyId)) found.push_back(object);
    return found;
}

File3dpMaterial MaterialNamed(const std::string& name) {
    File3dpMaterial material;
    material.name = name;
    return material;
}

void SetMap(MaterialMap& map, const char* fileName) {
    std::strncpy(map.fileName, fileName, sizeof map.fileName - 1);
    // The values differ from field to field, so two swapped chunks show up, and the fractions are
    // exact in binary, so the floats can be compared with EXPECT_EQ after the round trip.
    map.amount = 75;
    map.tiling = 0x10;
    map.blur = 0.5f;
    map.uScale = 2.0f;
    map.vScale = 3.0f;
    map.uOffset = 0.125f;
    map.vOffset = 0.25f;
    map.rotation = 30.0f;
    map.textureIndex = -1;
}

// A scene with what a 3DS file can hold: the default material and two more, maps,
// an omni and a spot light, a camera, and a textured object beside a plain one.
File3dpScene RichScene() {
    File3dpScene scene;
    // Faces refer to materials by position: 0 is Default, 1 is wood and 2 is plain. Default gets
    // no material chunk, so wood becomes the first entry in the file.
    scene.materials.push_back(MaterialNamed("Default"));
    File3dpMaterial wood = MaterialNamed("wood");
    const float ambient[4] = {1.0f, 0.5f, 0.0f, 1.0f}, diffuse[4] = {0.25f, 0.75f, 1.0f, 1.0f};
    std::memcpy(wood.parameters.ambient, ambient, sizeof ambient);
    std::memcpy(wood.parameters.diffuse, diffuse, sizeof diffuse);
    wood.parameters.specular[0] = wood.parameters.specular[1] = wood.parameters.specular[2] = 0.5f;
    wood.parameters.shininess = 0.3f;
    wood.parameters.shininessStrength = 0.5f;
    wood.parameters.transparency = 0.25f;
    wood.parameters.transparencyFalloff = 0.125f;
    wood.parameters.reflectionBlur = 0.75f;
    wood.parameters.selfIllumination = 0.1f;
    wood.parameters.shading = 0x10003; // the low 16 bits are written
    SetMap(wood.maps[kMapTexture], "Wood.WLM");
    SetMap(wood.maps[kMapBump], "wood.bmp");
    SetMap(wood.maps[kMapReflection], "maps/sky.wlm");
    scene.materials.push_back(wood);
    scene.materials.push_back(MaterialNamed("plain")); // no maps
    // After the name come the type (0 omni, 1 spot), colour, position and target, then the cosines
    // of half the hotspot and half the falloff angle. The spot's 0.5 and 0 therefore stand for
    // cones of 120 and 180 degrees.
    scene.lights.push_back(File3dpLight{"omni", 0, {1.0f, 0.5f, 0.25f}, {2, 3, 4}, {}, 1, 1});
    scene.lights.push_back(File3dpLight{"spot", 1, {0.5f, 0.5f, 0.5f}, {0, 0, 5}, {0, 0, 0}, 0.5f, 0.0f});
    scene.cameras.push_back(File3dpCamera{"front", {0, -5, 1}, {0, 0, 0}, 60.0f});
    FixtureMesh square = TwoTriangleSquare("LeftFrontWheel", true);
    square.faces[1]->material = 1;
    scene.objects.push_back(square);
    FixtureMesh grid = GridMesh("grid", 3, 2);
    // Faces with material 1 move to 2 and the others to 1, so each face of the grid has wood or
    // plain and none is left on the default material.
    for (auto& face : grid.faces) face->material = face->material == 1 ? 2 : 1;
    scene.objects.push_back(grid);
    return scene;
}

TEST(Export3ds, TheFileIsTheChunkTreeInOrderWithEveryLengthRight) {
    const std::unique_ptr<Scene> scene = ParseScene(RichScene());
    const Chunk3ds main = Tree(ExportToMemory(*scene));
    ASSERT_EQ(main.id, 0x4D4D);
    ASSERT_EQ(main.children.size(), 2u);
    EXPECT_EQ(main.children[0].id, 0x0002);
    // Six bytes of header, a 16-bit id and a 32-bit length that counts the header too, plus a
    // 32-bit value: 6 + 4.
    EXPECT_EQ(main.children[0].length, 10u);
    EXPECT_EQ(main.children[0].U32(0), 4u);
    const Chunk3ds& data = SceneData(main);
    std::vector<uint16_t> order;
    for (const Chunk3ds& child : data.children) order.push_back(child.id);
    // Mesh version, two materials (not the default), two objects (objectList: the last
    // read first), two lights, one camera.
    EXPECT_EQ(order, (std::vector<uint16_t>{0x3D3E, 0xAFFF, 0xAFFF, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000}));
    EXPECT_EQ(data.children[0].U32(0), 2u);
    std::vector<std::string> names;
    for (const Chunk3ds* object : data.All(0x4000)) names.push_back(object->String(0));
    EXPECT_EQ(names, (std::vector<std::string>{"grid", "LeftFrontW", "omni", "spot", "front"}));
}

TEST(Export3ds, MaterialEntriesHoldColoursParametersAndMaps) {
    const std::unique_ptr<Scene> scene = ParseScene(RichScene());
    const Chunk3ds main = Tree(ExportToMemory(*scene));
    const std::vector<const Chunk3ds*> materials = SceneData(main).All(0xAFFF);
    ASSERT_EQ(materials.size(), 2u);
    const Chunk3ds& wood = *materials[0];
    const Chunk3ds& plain = *materials[1];
    // The entry's fixed part is its header of 6, three colours of 6 + 9, six percentages of 6 + 8
    // and the shading of 6 + 2: 6 + 45 + 84 + 8 = 143. The name chunk adds a header and a
    // terminating zero, 7 bytes, and the five letters of "plain".
    EXPECT_EQ(plain.length, 143u + 7 + 5);
    EXPECT_EQ(plain.One(0xA000).String(0), "plain");
    EXPECT_FALSE(plain.Has(0xA200));

    // Colours: trunc(0.5 + 255 c); percentages: trunc(100 v).
    auto rgb = [](const Chunk3ds& property) {
        const Chunk3ds& color = property.One(0x0011);
        return std::vector<int>{color.data.at(0), color.data.at(1), color.data.at(2)};
    };
    // 0.5 gives 0.5 + 127.5 = 128 exactly, 0.25 gives 64.25, cut to 64, and 0.75 gives 191.75, cut
    // to 191. Without the added half, 0.5 would end at 127 and 0.25 at 63.
    EXPECT_EQ(rgb(wood.One(0xA010)), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(rgb(wood.One(0xA020)), (std::vector<int>{64, 191, 255}));
    EXPECT_EQ(rgb(wood.One(0xA030)), (std::vector<int>{128, 128, 128}));
    // Percentages get no added half: the falloff of 0.125 is 12.5 and must be written as 12, not
    // 13.
    const std::vector<std::pair<uint16_t, int>> percentages = {{0xA040, 30}, {0xA041, 50}, {0xA050, 25},
                                                               {0xA052, 12}, {0xA053, 75}, {0xA084, 10}};
    for (const auto& [id, percent] : percentages)
        EXPECT_EQ(wood.One(id).One(0x0030).I16(0), percent) << std::hex << id;
    EXPECT_EQ(wood.One(0xA100).U16(0), 3u);

    struct MapCase { uint16_t id; std::string fileName; };
    const std::vector<MapCase> maps = {{0xA200, "Wood.tga"}, {0xA230, "wood.bmp"}, {0xA220, "maps/sky.tga"}};
    uint32_t mapLengths = 0;
    for (const MapCase& c : maps) {
        const Chunk3ds& map = wood.One(c.id);
        // 89 is the map's header of 6, its percentage of 8, a name chunk of 7 without its letters,
        // the tiling of 8 and six floats of 10 each. "Wood.tga" adds eight letters, so its map
        // takes 97 bytes.
        EXPECT_EQ(map.length, 89u + c.fileName.size()) << c.fileName;
        EXPECT_EQ(map.One(0xA300).String(0), c.fileName);
        EXPECT_EQ(map.One(0x0030).I16(0), 75);
        EXPECT_EQ(map.One(0xA351).U16(0), 0x10u);
        EXPECT_EQ(map.One(0xA353).F32(0), 0.5f);
        EXPECT_EQ(map.One(0xA354).F32(0), 2.0f);
        EXPECT_EQ(map.One(0xA356).F32(0), 3.0f);
        EXPECT_EQ(map.One(0xA358).F32(0), 0.125f);
        // The export negates v, which mirrors the texture, so the v offset and the rotation change
        // sign with it; the scales and the u offset do not.
        EXPECT_EQ(map.One(0xA35A).F32(0), -0.25f);
        EXPECT_EQ(map.One(0xA35C).F32(0), -30.0f);
        mapLengths += map.length;
    }
    // Adds up to 449 here: 143 + 7 + 4 for the parameters and the name, and 97 + 97 + 101 for the
    // maps. A chunk the test does not look for would make the entry longer and fail here.
    EXPECT_EQ(wood.length, 143u + 7 + 4 + mapLengths);
    // Slot order in the entry: texture (0xA200), reflection (0xA220), bump (0xA230).
    std::vector<uint16_t> mapOrder;
    for (const Chunk3ds& child : wood.children)
        if (child.id >= 0xA200) mapOrder.push_back(child.id);
    EXPECT_EQ(mapOrder, (std::vector<uint16_t>{0xA200, 0xA220, 0xA230}));
}

TEST(Export3ds, OnlyTheDefaultMaterialWritesNoMaterialChunks) {
    File3dpScene file;
    file.materials.push_back(MaterialNamed("Default"));
    file.objects.push_back(TwoTriangleSquare());
    const std::unique_ptr<Scene> scene = ParseScene(file);
    const Chunk3ds main = Tree(ExportToMemory(*scene));
    EXPECT_FALSE(SceneData(main).Has(0xAFFF));
    const Chunk3ds& faces = NamedObjects(main, 0x4100).at(0)->One(0x4100).One(0x4120);
    // 0x4130 lists the faces of a material by its name, so a list for the unwritten default would
    // refer to an entry that the file lacks.
    EXPECT_FALSE(faces.Has(0x4130));
    EXPECT_EQ(faces.One(0x4150).length, 6u + 4 * 2);
}

TEST(Export3ds, PresentVerticesAndFacesAreNumberedDensely) {
    // Slots 0, 2 and 5 of the vertices and 1 of the faces are empty, as in a mesh that is
    // half refined.
    FixtureMesh mesh;
    mesh.name = "holes";
    mesh.hasTexCoords = true;
    mesh.vertices = {std::nullopt, FixtureVertex{{1, 0, 0}, 0.25f, 0.5f}, std::nullopt,
                     FixtureVertex{{0, 1, 0}, 0.75f, 0.125f}, FixtureVertex{{1, 1, 0}, 1, 1}, std::nullopt,
                     FixtureVertex{{2, 2, 0}, 0, 0}};
    FixtureFace first, second;
    first.corners[0] = 1, first.corners[1] = 4, first.corners[2] = 3;
    second.corners[0] = 4, second.corners[1] = 6, second.corners[2] = 3;
    mesh.faces = {first, std::nullopt, second};
    FixtureGroup group;
    // Counts of what is present, not of the slots, which number three and seven.
    group.faceCount = 2;
    group.vertexCount = 4;
    mesh.groups = {group};
    File3dpScene file;
    file.materials.push_back(MaterialNamed("Default"));
    file.objects.push_back(mesh);
    const std::unique_ptr<Scene> scene = ParseScene(file);
    const std::vector<uint8_t> bytes = ExportToMemory(*scene);

    const Chunk3ds main = Tree(bytes);
    const Chunk3ds& body = NamedObjects(main, 0x4100).at(0)->One(0x4100);
    const Chunk3ds& vertices = body.One(0x4110);
    ASSERT_EQ(vertices.U16(0), 4u);
    EXPECT_EQ(vertices.length, 8u + 12 * 4);
    EXPECT_EQ(vertices.F32(2 + 12 * 1 + 4), 1.0f); // vertex 1 is slot 3, (0, 1, 0)
    const Chunk3ds& uv = body.One(0x4140);
    EXPECT_EQ(uv.length, 8u + 8 * 4);
    EXPECT_EQ(uv.F32(2 + 8), 0.75f);   // u of slot 3
    EXPECT_EQ(uv.F32(2 + 12), -0.125f); // v negated
    const Chunk3ds& faces = body.One(0x4120);
    ASSERT_EQ(faces.U16(0), 2u);
    // Present slots 1, 3, 4 and 6 become vertices 0, 1, 2 and 3. Corners 1, 4, 3 are thus written
    // as 0, 2, 1 and corners 4, 6, 3 as 2, 3, 1. Each face ends with its flags word, 7.
    const std::vector<uint16_t> expected = {0, 2, 1, 7, 2, 3, 1, 7};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(faces.U16(2 + 2 * k), expected[k]) << k;
    // The smoothing list is nested in the face chunk and counts towards its length: 8 + 16 + 14 =
    // 38.
    EXPECT_EQ(faces.length, 8u + 8 * 2 + 6 + 4 * 2);
    // The object itself is left as it was.
    EXPECT_EQ(scene->objects[0]->vertexAt(3)->index, 3);

    // The importer owns the scene it has read, so it must live as long as `read` is used.
    Assimp::Importer importer;
    const aiScene* read = ReadWithAssimp(importer, bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TrianglesDifference(AssimpTriangles(*read, *scene), SceneTriangles(*scene)), "");
}

TEST(Export3ds, AssimpReadsTheSameTrianglesMaterialsAndMaps) {
    const std::unique_ptr<Scene> scene = ParseScene(RichScene());
    const std::vector<uint8_t> bytes = ExportToMemory(*scene);
    Assimp::Importer importer;
    const aiScene* read = ReadWithAssimp(importer, bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TrianglesDifference(AssimpTriangles(*read, *scene), SceneTriangles(*scene)), "");

    const aiMaterial* wood = nullptr;
    for (unsigned m = 0; m < read->mNumMaterials; ++m) {
        aiString name;
        read->mMaterials[m]->Get(AI_MATKEY_NAME, name);
        if (std::string(name.C_Str()) == "wood") wood = read->mMaterials[m];
    }
    ASSERT_NE(wood, nullptr);
    aiColor3D diffuse;
    wood->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    // The tolerance is half a step of a byte: 0.25 was written as 64, and 64 / 255 = 0.25098 is
    // off by 0.00098, below 0.00196.
    EXPECT_NEAR(diffuse.r, 0.25f, 0.5f / 255);
    EXPECT_NEAR(diffuse.g, 0.75f, 0.5f / 255);
    EXPECT_NEAR(diffuse.b, 1.0f, 0.5f / 255);
    aiString texture;
    ASSERT_EQ(wood->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
    EXPECT_STREQ(texture.C_Str(), "Wood.tga");
    ASSERT_EQ(wood->GetTexture(aiTextureType_HEIGHT, 0, &texture), aiReturn_SUCCESS);
    EXPECT_STREQ(texture.C_Str(), "wood.bmp");
    ASSERT_EQ(wood->GetTexture(aiTextureType_REFLECTION, 0, &texture), aiReturn_SUCCESS);
    EXPECT_STREQ(texture.C_Str(), "maps/sky.tga");
}

TEST(Export3ds, LightsAndCamerasAsChunksAndAsAssimpReadsThem) {
    const std::unique_ptr<Scene> scene = ParseScene(RichScene());
    const std::vector<uint8_t> bytes = ExportToMemory(*scene);
    const Chunk3ds main = Tree(bytes);
    const std::vector<const Chunk3ds*> lights = NamedObjects(main, 0x4600);
    ASSERT_EQ(lights.size(), 2u);
    // Header 6, position 12 and a colour chunk of 9; an omni light has no cone chunk. The spot
    // adds one of 26 bytes, a header, the target and two angles, which makes 53.
    EXPECT_EQ(lights[0]->One(0x4600).length, 27u);
    const Chunk3ds& spot = lights[1]->One(0x4600);
    EXPECT_EQ(spot.length, 53u);
    EXPECT_EQ(spot.F32(8), 5.0f); // position z
    const Chunk3ds& omniColor = lights[0]->One(0x4600).One(0x0011);
    EXPECT_EQ(omniColor.data, (std::vector<uint8_t>{255, 128, 64}));
    // The target fills the first twelve bytes, then come the two full angles in degrees, though
    // the scene holds cosines of half angles.
    const Chunk3ds& cone = spot.One(0x4610);
    EXPECT_NEAR(cone.F32(12), 120.0f, 1e-4f); // 2 acos(0.5)
    EXPECT_NEAR(cone.F32(16), 180.0f, 1e-4f); // 2 acos(0)
    const Chunk3ds& camera = NamedObjects(main, 0x4700).at(0)->One(0x4700);
    // Header 6 and eight floats: position, target, bank and field of view, at offsets 0, 12, 24
    // and 28.
    EXPECT_EQ(camera.length, 38u);
    EXPECT_EQ(camera.F32(4), -5.0f);
    EXPECT_EQ(camera.F32(24), 0.0f);  // bank
    EXPECT_EQ(camera.F32(28), 60.0f); // the field of view as it is

    Assimp::Importer importer;
    const aiScene* read = ReadWithAssimp(importer, bytes);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mNumLights, 2u);
    std::map<std::string, const aiLight*> byName;
    for (unsigned l = 0; l < read->mNumLights; ++l) byName[read->mLights[l]->mName.C_Str()] = read->mLights[l];
    ASSERT_TRUE(byName.count("omni") && byName.count("spot"));
    EXPECT_EQ(byName["omni"]->mType, aiLightSource_POINT);
    EXPECT_EQ(byName["omni"]->mPosition, aiVector3D(2, 3, 4));
    // Assimp takes a light's colour only from float colour chunks, so the byte colour is
    // checked on the chunks above: (255, 128, 64).
    EXPECT_EQ(byName["spot"]->mType, aiLightSource_SPOT);
    EXPECT_NEAR(byName["spot"]->mAngleInnerCone, 120.0f * 3.14159265f / 180, 1e-4f);
    // Assimp reads the falloff as an angle beyond the hotspot.
    EXPECT_NEAR(byName["spot"]->mAngleOuterCone, (120.0f + 180.0f) * 3.14159265f / 180, 1e-4f);
    ASSERT_EQ(read->mNumCameras, 1u);
    const aiCamera& front = *read->mCameras[0];
    EXPECT_STREQ(front.mName.C_Str(), "front");
    EXPECT_EQ(front.mPosition, aiVector3D(0, -5, 1));
    // Target minus position: (0, 0, 0) - (0, -5, 1). Only directions are compared, so both vectors
    // are brought to length 1.
    const aiVector3D towardsTarget = aiVector3D(0, 5, -1).Normalize();
    aiVector3D lookAt = front.mLookAt;
    EXPECT_NEAR((lookAt.NormalizeSafe() - towardsTarget).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(front.mHorizontalFOV, 60.0f * 3.14159265f / 180, 1e-5f);
}

TEST(Export3ds, NamesAreCutToWhatA3dsFileHolds) {
    struct Case { std::string name; std::string written; };
    // The limit is ten bytes, not characters, a NUL ends the name, and a UTF-8 character is kept
    // whole or dropped. In the last case the second é takes bytes ten and eleven, so the cut falls
    // back to nine. The length 9 given for the NUL case keeps std::string from stopping at the
    // NUL.
    const std::vector<Case> cases = {
        {"LeftFrontWheel", "LeftFrontW"},
        {"short", "short"},
        {std::string("nul\0after", 9), "nul"},
        {"caf\xC3\xA9-caf\xC3\xA9", "caf\xC3\xA9-caf"}, // ten bytes would split the second é
    };
    File3dpScene file;
    file.materials.push_back(MaterialNamed("Default"));
    for (size_t i = 0; i < cases.size(); ++i) file.objects.push_back(TwoTriangleSquare("object"));
    const std::unique_ptr<Scene> scene = ParseScene(file);
    // A 3DP file cannot hold a NUL in a name; a name given in memory can.
    for (size_t i = 0; i < cases.size(); ++i) scene->objects[i]->name = cases[i].name;
    const Chunk3ds main = Tree(ExportToMemory(*scene));
    const std::vector<const Chunk3ds*> objects = NamedObjects(main, 0x4100);
    ASSERT_EQ(objects.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) // objectList order: the last read first
        EXPECT_EQ(objects[cases.size() - 1 - i]->String(0), cases[i].written);
}

TEST(Export3ds, LargeObjectsBecomeSeveralObjectsWithinSixteenBitCounts) {
    struct Case { int columns, rows; bool shuffled; size_t pieces; };
    // `pieces` is the fewest that 16-bit face counts allow: 70,000 / 65,535 needs two, 200,000 /
    // 65,535 is just over three and needs four.
    const std::vector<Case> cases = {
        {250, 140, false, 2}, // 70,000 faces, 35,391 vertices: cut by faces
        {400, 250, false, 4}, // 200,000 faces, 100,651 vertices
        {400, 250, true, 4},  // the faces' slots spread over the grid
    };
    for (const Case& c : cases) {
        File3dpScene file;
        file.materials = {MaterialNamed("Default"), MaterialNamed("paint")};
        file.objects.push_back(TwoTriangleSquare("grid_1")); // a name a piece would take
        file.objects.push_back(GridMesh("grid", c.columns, c.rows, c.shuffled));
        const std::unique_ptr<Scene> scene = ParseScene(file);
        const std::vector<uint8_t> bytes = ExportToMemory(*scene);
        const Chunk3ds main = Tree(bytes);
        const std::vector<const Chunk3ds*> objects = NamedObjects(main, 0x4100);
        ASSERT_EQ(objects.size(), c.pieces + 1) << c.columns;
        std::set<std::string> names;
        size_t faces = 0, vertices = 0;
        for (const Chunk3ds* object : objects) {
            const std::string name = object->String(0);
            EXPECT_LE(name.size(), 10u);
            EXPECT_TRUE(names.insert(name).second) << name;
            const Chunk3ds& body = object->One(0x4100);
            // A count beyond 65,535 would wrap: 70,000 faces in one object would read as 4,464.
            // The sums below, kept in size_t, would then fall short.
            const uint16_t vertexCount = body.One(0x4110).U16(0);
            const Chunk3ds& faceList = body.One(0x4120);
            // A face is four 16-bit words, three corners and the flags; every fourth word is
            // skipped because it is no vertex number.
            for (size_t k = 0; k < 4u * faceList.U16(0); ++k)
                if (k % 4 != 3) {
                    EXPECT_LT(faceList.U16(2 + 2 * k), vertexCount);
                }
            faces += faceList.U16(0);
            vertices += vertexCount;
        }
        EXPECT_EQ(faces, 2u * c.columns * c.rows + 2);
        // Pieces are patches of neighbouring faces: only the vertices on their borders are
        // written twice, wherever the faces sit in their slots.
        EXPECT_LT(vertices, 1.05 * (c.columns + 1) * (c.rows + 1)) << c.columns << (c.shuffled ? " shuffled" : "");
        // Which object ends up as grid_1 is left open; the names only have to differ, which the
        // insert above checks.
        EXPECT_TRUE(names.count("grid_1") && names.count("grid_2")) << *names.begin();

        Assimp::Importer importer;
        const aiScene* read = ReadWithAssimp(importer, bytes);
        ASSERT_NE(read, nullptr);
        // No face lost or repeated.
        EXPECT_EQ(TrianglesDifference(AssimpTriangles(*read, *scene), SceneTriangles(*scene)), "") << c.columns;
    }
}

TEST(Export3ds, AFailedWriteIsAFailedExport) {
    const std::unique_ptr<Scene> scene = ParseScene(RichScene());
    // The exact size of a complete file, so whole - 1 is the largest capacity at which the export
    // has to fail.
    const size_t whole = ExportToMemory(*scene).size();
    // Out of room at once, midway, and at the last bytes (the lengths patched at the end).
    for (const size_t capacity : {size_t{0}, whole / 2, whole - 1}) {
        MemoryOutput output(capacity);
        std::string error;
        EXPECT_FALSE(Export3ds(*scene, output, error)) << capacity;
        EXPECT_NE(error, "") << capacity;
    }
}

} // namespace
} // namespace vistrel::testing
