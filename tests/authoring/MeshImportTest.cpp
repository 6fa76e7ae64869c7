// Reading interchange files through Assimp into the builder's input, from small files
// written by the tests themselves.

#include "authoring/MapNames.h"
#include "authoring/MeshImport.h"
#include "authoring/VertexWeld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Test fixture that owns one scratch folder for the time of a test. Tests of one process run one
// after the other and the folder is deleted between them, so they can all use names like cube.obj.
class ImportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the test program at the same time out of each other's
        // files.
        folder_ = fs::path(::testing::TempDir()) / ("vistrel-import-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes a file in the scratch folder and returns its full path, ready for ImportMeshFile. A
    // second call with the same name replaces the contents. The stream is a temporary, so it is
    // flushed and closed before the path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path folder_;
};

// A unit cube of six quads with 1-based indices, wound to face outwards: 1 4 3 2 is the bottom,
// facing -z. It gives no normals, so nothing in the file says which edges are hard. It names
// cube.mtl, which a test has to write beside it.
const char* kCubeObj = R"(mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
usemtl wood
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 2 3 7 6
f 3 4 8 7
f 4 1 5 8
)";

// The numbers are chosen to be told apart after the import: the three Kd channels differ, and Ke
// is half of Kd in blue. One map reference leaves the folder on purpose.
const char* kCubeMtl = R"(newmtl wood
Ka 0.1 0.1 0.1
Kd 0.2 0.4 0.6
Ks 0.5 0.5 0.5
Ns 50
d 0.25
Ke 0.1 0.2 0.3
map_Kd textures/wood.png
map_d ../outside/alpha.png
map_bump bump.png
)";

// The same cube with indices from 0, so the quad 1 4 3 2 of the OBJ is 0 3 2 1 here. OFF carries
// no material.
const char* kCubeOff = "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
                       "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

const char* kCubePly = "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                       "element face 6\nproperty list uchar int vertex_indices\nend_header\n"
                       "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
                       "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

// An STL file repeats every corner; the import has to weld them back to 8 vertices.
std::string CubeStl() {
    // STL holds triangles only, so each quad is cut along its first diagonal with its winding
    // kept: 0 3 2 1 becomes 0 3 2 and 0 2 1. That gives 12 facets and 36 corners for 8 distinct
    // points.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::string text = "solid cube\n";
    for (const auto& q : quads) {
        const int triangles[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : triangles) {
            // A zero normal gives no direction, so which way a facet faces rests on its corner
            // order alone.
            text += "facet normal 0 0 0\nouter loop\n";
            for (const int v : t)
                text += "vertex " + std::to_string(corners[v][0]) + " " + std::to_string(corners[v][1]) + " " +
                        std::to_string(corners[v][2]) + "\n";
            text += "endloop\nendfacet\n";
        }
    }
    return text + "endsolid cube\n";
}

// Every edge of a closed, consistently oriented mesh is used once in each direction.
bool ClosedAndOriented(const ImportedMesh& mesh) {
    // Counts each edge by direction. A count of 2 means two triangles wound against each other or
    // a third one on the edge; an edge without its reverse is a border. The mesh must be welded by
    // position first: while each side of the cube has its own corners, the edges between sides
    // have no partner and the answer is false.
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) directed[{t[k], t[(k + 1) % 3]}] += 1;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) == 0) return false;
    return true;
}

TEST_F(ImportFiles, CubesInEveryFormatWeldToTwelveTrianglesWithHardEdges) {
    // The material library goes first, because reading cube.obj looks for it.
    Write("cube.mtl", kCubeMtl);
    const std::pair<const char*, std::string> files[] = {
        {"cube.obj", kCubeObj}, {"cube.off", kCubeOff}, {"cube.ply", kCubePly}, {"cube.stl", CubeStl()}};
    for (const auto& [name, text] : files) {
        ImportedScene scene;
        AuthoringReport error;
        ASSERT_TRUE(ImportMeshFile(Write(name, text), scene, error)) << name << ": " << ::testing::PrintToString(error.details);
        ASSERT_EQ(scene.meshes.size(), 1u) << name;
        const ImportedMesh& mesh = scene.meshes[0];
        EXPECT_EQ(mesh.positions.size(), 24u) << name << ": each corner once per side, the edges being hard";
        EXPECT_EQ(mesh.triangles.size(), 12u) << name;
        // The copy is welded once more, so that the hard-edge splits disappear: 24 corners become
        // the 8 of the cube. This works only because the copies of a corner differ in nothing that
        // WeldMesh compares. The closedness check needs the welded mesh.
        ImportedMesh byPosition = mesh;
        WeldMesh(byPosition);
        EXPECT_EQ(byPosition.positions.size(), 8u) << name;
        EXPECT_TRUE(ClosedAndOriented(byPosition)) << name;
        // OFF, PLY and the STL here name no material, yet a mesh refers to one by index, so the
        // list may not be empty.
        EXPECT_GE(scene.materials.size(), 1u) << name;
    }
}

TEST_F(ImportFiles, ObjMaterialsKeepColoursParametersAndMapReferences) {
    Write("cube.mtl", kCubeMtl);
    ImportedScene scene;
    AuthoringReport error;
    ASSERT_TRUE(ImportMeshFile(Write("cube.obj", kCubeObj), scene, error)) << ::testing::PrintToString(error.details);
    // Found by name, so the test does not depend on how many materials the importer lists or in
    // which order.
    const ImportedMaterial* wood = nullptr;
    for (const auto& m : scene.materials)
        if (m.name == "wood") wood = &m;
    ASSERT_NE(wood, nullptr);
    // A mesh refers to its material by index, which is the distance of the found entry from the
    // start of the list.
    EXPECT_EQ(scene.meshes[0].material, wood - scene.materials.data());
    EXPECT_FLOAT_EQ(wood->diffuse[0], 0.2f);
    EXPECT_FLOAT_EQ(wood->diffuse[2], 0.6f);
    EXPECT_FLOAT_EQ(wood->specular[1], 0.5f);
    // Ns 50 in the file arrives as 0.5.
    EXPECT_FLOAT_EQ(wood->shininess, 0.5f);
    EXPECT_FLOAT_EQ(wood->opacity, 0.25f);
    EXPECT_FLOAT_EQ(wood->selfIllumination, 0.5f); // 0.3 emissive of 0.6 diffuse
    EXPECT_EQ(wood->maps[0], "textures/wood.png");
    // The import passes on even a reference that leaves the folder. Turning such names away is
    // left to SafeMapName, tested below.
    EXPECT_EQ(wood->maps[2], "../outside/alpha.png") << "references stay as the file gives them";
    EXPECT_EQ(wood->maps[3], "bump.png");
    EXPECT_FLOAT_EQ(wood->ambient[0], 0.1f) << "an ambient colour the file means";
}

TEST_F(ImportFiles, AmbientTheFileDoesNotMeanIsAShareOfTheDiffuseColour) {
    // White, black and absent ambient are all taken as not meant, unlike the 0.1 of the test
    // above, which is kept. The green channel is compared because its 0.25 differs from red and
    // blue, so swapped channels would show.
    for (const char* ambient : {"Ka 1 1 1\n", "Ka 0 0 0\n", ""}) {
        Write("cube.mtl", std::string("newmtl wood\nKd 0.5 0.25 1\n") + ambient);
        ImportedScene scene;
        AuthoringReport error;
        ASSERT_TRUE(ImportMeshFile(Write("cube.obj", kCubeObj), scene, error));
        for (const auto& m : scene.materials)
            if (m.name == "wood") {
                EXPECT_FLOAT_EQ(m.ambient[1], kAmbientOfDiffuse * 0.25f) << ambient;
            }
    }
}

TEST_F(ImportFiles, UnreadableFilesGiveAnErrorNamingTheFile) {
    // A file that does not exist, a broken header, and a file that can be read but has one point
    // and no face. The length 24 in the second takes in its 23 characters and the terminating
    // zero, so the file holds a zero byte too.
    const std::string cases[] = {
        (folder_ / "missing.obj").string(),
        Write("garbage.ply", std::string("ply\nformat nonsense\n\x01\x02\x03", 24)),
        Write("nothing.obj", "# no geometry at all\nv 0 0 0\n"),
    };
    for (const std::string& path : cases) {
        ImportedScene scene;
        AuthoringReport error;
        EXPECT_FALSE(ImportMeshFile(path, scene, error)) << path;
        ASSERT_FALSE(error.details.empty()) << path;
        EXPECT_EQ(error.details[0], path) << ::testing::PrintToString(error.details);
    }
}

TEST(MapNames, OnlyNamesInsideTheFolderAreKept) {
    // Both kinds of slash may lead into a subfolder. Two dots are refused only as a whole path
    // step, so a..b.png stays. Absolute paths, drive letters, server names, URLs, control
    // characters and Assimp's *0 form for embedded images are refused as well.
    const std::pair<const char*, bool> cases[] = {
        {"wood.png", true},          {"textures/wood.png", true}, {"textures\\wood.png", true},
        {"a..b.png", true},          {"", false},                 {"../wood.png", false},
        {"textures/../../x", false}, {"..\\x.png", false},        {"/etc/passwd", false},
        {"\\\\server\\x", false},    {"C:\\x.png", false},        {"http://host/x.png", false},
        {"*0", false},               {"a\nb.png", false},
    };
    for (const auto& [name, kept] : cases) EXPECT_EQ(SafeMapName(name).has_value(), kept) << name;
    // 255 characters is the longest name kept.
    EXPECT_FALSE(SafeMapName(std::string(256, 'a')).has_value());
    EXPECT_TRUE(SafeMapName(std::string(255, 'a')).has_value());
}

TEST(WeldMesh, MergesEqualVerticesKeepsSeamsAndDropsCollapsedTriangles) {
    ImportedMesh mesh;
    // Two triangles sharing an edge, given as six separate corners; the last corner of
    // the second has another texture coordinate (a seam), and a third triangle collapses.
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-0.0f, 0, 0}, {0, 0, 0}, {5, 5, 5}};
    mesh.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {0, 0}};
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {6, 7, 1}};
    // Of the nine corners, 3 joins 1, and 6 and 7 join 0, since -0.0f counts as equal to 0.
    // Triangle 6 7 1 then has two equal corners and is dropped. Corner 8 belongs to no triangle
    // and is the one unused vertex removed.
    const WeldReport report = WeldMesh(mesh);
    EXPECT_EQ(mesh.positions.size(), 5u); // 0, 1, 2, 4 and the seam copy of 2
    ASSERT_EQ(mesh.triangles.size(), 2u);
    EXPECT_EQ(report.droppedTriangles, 1u);
    EXPECT_EQ(mesh.triangles[0][0], 0);
    EXPECT_EQ(mesh.triangles[1][0], mesh.triangles[0][1]) << "the shared corner was welded";
    EXPECT_NE(mesh.triangles[1][2], mesh.triangles[0][2]) << "the seam corner was not";
    EXPECT_EQ(report.removedUnusedVertices, 1u);
}

TEST(WeldMesh, MergesOnlyCornersEqualInEveryAttributeAcrossAManyVertexMesh) {
    // 30000 triangles of three corners each, every corner given twice: once in its
    // triangle and once in a copy whose normal differs for every third triangle.
    ImportedMesh mesh;
    // Enough corners, 180,000 in all, to try the weld well beyond the handful above.
    const int triangles = 30000;
    for (int copy = 0; copy < 2; ++copy)
        for (int t = 0; t < triangles; ++t)
            for (int k = 0; k < 3; ++k) {
                // Triangle number and corner number together make each position unique within a
                // copy, so the only merges possible are between the two copies.
                const float x = static_cast<float>(t), y = static_cast<float>(k);
                mesh.positions.push_back({x, y, 0.25f * static_cast<float>(t % 7)});
                mesh.texCoords.push_back({x / triangles, y});
                const bool turned = copy == 1 && t % 3 == 0;
                mesh.normals.push_back(turned ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
                // After the third corner the triangle takes the last three vertices pushed.
                if (k == 2) {
                    const int32_t first = static_cast<int32_t>(mesh.positions.size()) - 3;
                    mesh.triangles.push_back({first, first + 1, first + 2});
                }
            }
    const WeldReport report = WeldMesh(mesh);
    // Rounded up because triangle 0 is turned too: (30000 + 2) / 3 = 10000 triangles, 30,000
    // corners. The weld then keeps 90,000 + 30,000 vertices and merges the other 60,000.
    const size_t turnedCorners = 3 * static_cast<size_t>((triangles + 2) / 3);
    EXPECT_EQ(mesh.positions.size(), 3u * triangles + turnedCorners);
    EXPECT_EQ(report.mergedVertices, 3u * triangles - turnedCorners);
    EXPECT_EQ(report.droppedTriangles, 0u);
    // Welding joins vertices and leaves repeated triangles in place and in order. The loop below
    // relies on it: the copy of triangle t is still at t + 30000, with the same indices unless its
    // normals were turned.
    ASSERT_EQ(mesh.triangles.size(), 2u * triangles);
    for (int t = 0; t < triangles; ++t) {
        const bool turned = t % 3 == 0;
        EXPECT_EQ(mesh.triangles[static_cast<size_t>(t) + triangles] == mesh.triangles[static_cast<size_t>(t)], !turned) << t;
    }
}

} // namespace
} // namespace vistrel
