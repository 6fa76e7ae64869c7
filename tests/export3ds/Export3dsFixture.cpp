/*
 * Builds test scenes, exports them into memory and reduces both the scene and what Assimp read
 * back to comparable sets of triangles. SceneTriangles and AssimpTriangles both pass each face
 * through MakeTriangle, so neither face order nor the starting corner matters when
 * TrianglesDifference compares the sets. AssimpTriangles also needs the exported scene, to tell
 * its material names from those Assimp made up. Failed expectations here don't stop the test, so
 * the helpers still return whatever they have.
 */
#include "Export3dsFixture.h"

#include "export3ds/Export3ds.h"
#include "support/ParsedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <tuple>

namespace vistrel::testing {

bool MemoryOutput::Append(const void* data, size_t count) {
    // All or nothing: with a capacity of 10 and 8 bytes held, 3 more are refused and the 8 stay as
    // they were.
    if (bytes.size() + count > capacity_) return false;
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + count);
    return true;
}

bool MemoryOutput::Overwrite(uint64_t position, const void* data, size_t count) {
    // Refused attempts count too.
    ++overwrites;
    // Only bytes already appended can be replaced; the output never grows here. Once filled to
    // exactly its capacity it refuses overwrites as well, so a file whose appends all fit can
    // still fail when it is patched.
    if (bytes.size() >= capacity_ || position + count > bytes.size()) return false;
    std::memcpy(bytes.data() + position, data, count);
    return true;
}

std::unique_ptr<Scene> ParseScene(const File3dpScene& file) {
    ParseOutcome parsed = ParseFile(Build3dpFile(file));
    EXPECT_TRUE(parsed.ok) << parsed.error.ToString();
    return std::move(parsed.scene);
}

std::vector<uint8_t> ExportToMemory(const Scene& scene) {
    MemoryOutput output;
    std::string error;
    EXPECT_TRUE(Export3ds(scene, output, error)) << error;
    return output.bytes;
}

FixtureMesh GridMesh(const std::string& name, int columns, int rows, bool shuffledFaces) {
    FixtureMesh mesh;
    mesh.name = name;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
            mesh.vertices.push_back(FixtureVertex{{static_cast<float>(x), static_cast<float>(y), 0.0f}});
    // Vertices lie row by row with columns + 1 in each: for 3 columns, vertex (1, 2) is 2 * 4 + 1
    // = 9.
    auto vertex = [&](int x, int y) { return y * (columns + 1) + x; };
    // Square (x, y) holds the lower face (x,y) (x+1,y) (x+1,y+1) and the upper face
    // (x,y) (x+1,y+1) (x,y+1); -1 where a neighbour would lie outside the grid.
    auto lower = [&](int x, int y) { return x < 0 || y < 0 || x >= columns || y >= rows ? -1 : 2 * (y * columns + x); };
    // These are face numbers before shuffling: with 3 columns, square (1, 1) holds faces 8 and 9.
    auto upper = [&](int x, int y) { return x < 0 || y < 0 || x >= columns || y >= rows ? -1 : 2 * (y * columns + x) + 1; };
    const int faceCount = 2 * columns * rows;
    // Maps a face's original number to its slot in mesh.faces. It stays a permutation, so each
    // slot is filled exactly once below.
    std::vector<int> slotOf(faceCount);
    for (int f = 0; f < faceCount; ++f) slotOf[f] = f;
    // The fixed seed gives the same order on each run with the same standard library.
    if (shuffledFaces) std::shuffle(slotOf.begin(), slotOf.end(), std::mt19937(25));
    // Neighbour links must name slots, not original numbers; -1 for the grid's border passes
    // through unchanged.
    auto slot = [&](int face) { return face < 0 ? -1 : slotOf[face]; };
    mesh.faces.resize(faceCount);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            FixtureFace low, up;
            low.corners[0] = vertex(x, y), low.corners[1] = vertex(x + 1, y), low.corners[2] = vertex(x + 1, y + 1);
            // neighbours[k] lies across the edge from corner k to the next corner. Edge 0 of the
            // lower face is the square's bottom, shared with the upper face of the square below;
            // edge 2 is the diagonal.
            low.neighbours[0] = slot(upper(x, y - 1)), low.neighbours[1] = slot(upper(x + 1, y));
            low.neighbours[2] = slot(upper(x, y));
            up.corners[0] = vertex(x, y), up.corners[1] = vertex(x + 1, y + 1), up.corners[2] = vertex(x, y + 1);
            up.neighbours[0] = slot(lower(x, y)), up.neighbours[1] = slot(lower(x, y + 1));
            up.neighbours[2] = slot(lower(x - 1, y));
            for (auto [face, original] : {std::pair{&low, lower(x, y)}, std::pair{&up, upper(x, y)}}) {
                // Chosen by original number (0, 7, 14 and so on), not by slot, so a shuffled grid
                // holds the same triangles with the same materials as an unshuffled one.
                face->material = original % 7 == 0 ? 1 : 0;
                mesh.faces[slotOf[original]] = *face;
            }
        }
    FixtureGroup group;
    group.faceCount = faceCount;
    group.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    mesh.groups = {group};
    return mesh;
}

bool Triangle::operator<(const Triangle& other) const {
    // The byte order isn't numeric order, which is fine because the sets only need one consistent
    // order. It does tell 0.0 from -0.0.
    const int order = std::memcmp(corners, other.corners, sizeof corners); // exact: both sides copy the floats
    return order != 0 ? order < 0 : material < other.material;
}

namespace {

std::string Describe(const Triangle& triangle) {
    std::string text = "(";
    // std::to_string prints six decimals, so two triangles that differ by less can look alike in
    // the message.
    for (int k = 0; k < 9; ++k) text += std::to_string(triangle.corners[k]) + (k == 8 ? "" : k % 3 == 2 ? " | " : " ");
    return text + ") material \"" + triangle.material + "\"";
}

} // namespace

std::string TrianglesDifference(const Triangles& read, const Triangles& expected) {
    std::vector<Triangle> onlyRead, onlyExpected;
    // Relies on both multisets being sorted by Triangle's operator<. Repeats count: a triangle
    // read three times but expected twice leaves one in onlyRead.
    std::set_difference(read.begin(), read.end(), expected.begin(), expected.end(), std::back_inserter(onlyRead));
    std::set_difference(expected.begin(), expected.end(), read.begin(), read.end(), std::back_inserter(onlyExpected));
    if (onlyRead.empty() && onlyExpected.empty()) return "";
    std::string text = std::to_string(read.size()) + " triangles read, " + std::to_string(expected.size()) + " expected";
    if (!onlyRead.empty()) text += "; only read: " + Describe(onlyRead.front());
    if (!onlyExpected.empty()) text += "; only expected: " + Describe(onlyExpected.front());
    return text;
}

namespace {

Triangle MakeTriangle(const Vec3 (&corners)[3], std::string material) {
    // Start at the smallest corner, keeping the winding.
    int first = 0;
    // Compares x, then y, then z as numbers, unlike the bytewise operator<.
    auto key = [&](int k) { return std::make_tuple(corners[k].x, corners[k].y, corners[k].z); };
    for (int k = 1; k < 3; ++k)
        if (key(k) < key(first)) first = k;
    Triangle triangle{};
    for (int k = 0; k < 3; ++k) {
        // Rotates instead of sorting, since sorting could reverse the winding. Corners (1,0,0)
        // (0,0,0) (0,1,0) give first = 1 and are stored as (0,0,0) (0,1,0) (1,0,0).
        const Vec3& c = corners[(first + k) % 3];
        triangle.corners[3 * k] = c.x, triangle.corners[3 * k + 1] = c.y, triangle.corners[3 * k + 2] = c.z;
    }
    triangle.material = std::move(material);
    return triangle;
}

} // namespace

Triangles SceneTriangles(const Scene& scene) {
    Triangles triangles;
    for (const auto& object : scene.objects)
        for (const Face* face : object->faces.presentElements()) {
            const Vec3 corners[3] = {face->vertices[0]->position, face->vertices[1]->position, face->vertices[2]->position};
            const uint16_t material = object->faceMark(*face).material;
            // Material 0 is the default and gets the empty name whatever its own name is, matching
            // what AssimpTriangles yields for faces without a written material.
            triangles.insert(MakeTriangle(corners, material == 0 ? "" : scene.materials[material].name));
        }
    return triangles;
}

Triangles AssimpTriangles(const aiScene& scene, const Scene& exported) {
    std::set<std::string> written;
    // Starts at 1 to leave out the default material, which must compare as "".
    for (size_t m = 1; m < exported.materials.size(); ++m) written.insert(exported.materials[m].name);
    Triangles triangles;
    for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
        const aiMesh& mesh = *scene.mMeshes[i];
        aiString name;
        scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, name);
        const std::string material = written.count(name.C_Str()) ? name.C_Str() : "";
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            EXPECT_EQ(face.mNumIndices, 3u);
            // The expectation above doesn't return, so this skip keeps the loop below from reading
            // indices the face doesn't have.
            if (face.mNumIndices != 3) continue;
            Vec3 corners[3];
            for (int k = 0; k < 3; ++k) {
                const aiVector3D& v = mesh.mVertices[face.mIndices[k]];
                corners[k] = Vec3{v.x, v.y, v.z};
            }
            triangles.insert(MakeTriangle(corners, material));
        }
    }
    return triangles;
}

const aiScene* ReadWithAssimp(Assimp::Importer& importer, const std::vector<uint8_t>& bytes) {
    // Bytes in memory have no file name, so "3ds" serves as the format hint. The importer owns the
    // scene: keep it alive, and don't read another file with it, while the result is in use.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
    EXPECT_NE(scene, nullptr) << importer.GetErrorString();
    return scene;
}

} // namespace vistrel::testing
