// The order the converter puts a mesh's vertices and faces in, for the builder and in the
// file: the Z-order code it sorts by, and the locality that gives a mesh whose file lists
// its vertices and faces in no useful order.

#include "ProceduralMeshes.h"
#include "authoring/InputZOrder.h"
#include "authoring/SceneAssembly.h"
#include "authoring/ZOrder.h"
#include "support/ShuffledMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vistrel::testing {
namespace {

TEST(ZOrder, InterleavesTheCellNumbersOfTheThreeAxes) {
    const ZOrder order(Vec3{0, 0, 0}, Vec3{1024, 2048, 512}); // cells of 1, 2 and 0.5 units
    struct Case {
        const char* what;
        Vec3 point;
        uint32_t code;
    };
    const Case cases[] = {
        {"the low corner", {0, 0, 0}, 0},
        {"x cell 1", {1.5f, 0, 0}, 1},
        {"y cell 1", {0, 2.5f, 0}, 2},
        {"z cell 1", {0, 0, 0.75f}, 4},
        {"x cell 2", {2, 0, 0}, 8},
        {"x 3, y 1, z 2", {3, 2, 1}, 0b101'011},
        {"the high corner: the last cell", {1024, 2048, 512}, (1u << 30) - 1},
        {"beyond the box: the nearest cells", {-5, 5000, 0.75f}, 0x12492492u | 4},
    };
    for (const Case& c : cases) EXPECT_EQ(order(c.point), c.code) << c.what;

    const ZOrder flat(Vec3{0, 0, 3}, Vec3{8, 8, 3}); // flat in z: one cell there
    EXPECT_EQ(flat(Vec3{8, 0, 3}), 0x09249249u) << "x's last cell: its ten bits set";
    EXPECT_EQ(flat(Vec3{0, 0, 7}), 0u) << "z has one cell";
}

// The share of a face's edges whose two ends lie within kNear slots of each other, and
// of its neighbours across an edge that lie within kNear slots of it. Only pairs that
// splits create both or neither of count: the base comes first, so a base vertex and a
// created one are always a base's length apart.
struct NearShares {
    double corners = 0;
    double neighbours = 0;
};
constexpr int32_t kNear = 64; // 2 KiB of vertices, 4 KiB of faces

NearShares NearSharesOf(const MeshObject& object) {
    std::vector<uint8_t> createdVertex(object.vertices.size(), 0), createdFace(object.faces.size(), 0);
    for (const SplitGroup& group : object.groups)
        for (const VertexSplit* record : group.records) {
            createdVertex[static_cast<size_t>(record->newVertex)] = 1;
            createdFace[static_cast<size_t>(record->leftFace)] = createdFace[static_cast<size_t>(record->rightFace)] = 1;
        }
    double corners = 0, neighbours = 0;
    int64_t cornerPairs = 0, neighbourPairs = 0;
    for (const Face* face : object.faces) {
        if (face == nullptr) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t a = face->vertices[k]->index, b = face->vertices[(k + 1) % 3]->index;
            if (createdVertex[static_cast<size_t>(a)] == createdVertex[static_cast<size_t>(b)]) {
                corners += std::abs(a - b) <= kNear ? 1 : 0;
                ++cornerPairs;
            }
            const Face* across = face->neighbours[k];
            if (across != nullptr && createdFace[static_cast<size_t>(face->index)] == createdFace[static_cast<size_t>(across->index)]) {
                neighbours += std::abs(face->index - across->index) <= kNear ? 1 : 0;
                ++neighbourPairs;
            }
        }
    }
    return {corners / static_cast<double>(std::max<int64_t>(cornerPairs, 1)),
            neighbours / static_cast<double>(std::max<int64_t>(neighbourPairs, 1))};
}

TEST(SceneAssembly, NeighboursInTheMeshGetNearbySlotsWhateverTheInputOrder) {
    for (const bool shuffled : {false, true}) {
        const ImportedMesh grid = GridMesh(80, false);
        ImportedScene imported;
        imported.meshes.push_back(shuffled ? ShuffledMesh(grid, 11) : grid);
        imported.materials.emplace_back();
        Scene scene;
        AssemblyReport report;
        AuthoringReport error;
        ASSERT_TRUE(AssembleScene(imported, BaseSize{0, 0.05}, nullptr, scene, report, error));
        const NearShares shares = NearSharesOf(*scene.objects.front());
        // In rows, a third of the edges join neighbours in a row; shuffled, hardly any
        // edge is short. Along the Z-order, most are, either way.
        const char* what = shuffled ? "shuffled" : "in rows";
        EXPECT_GT(shares.corners, 0.75) << what;
        EXPECT_GT(shares.neighbours, 0.75) << what;
    }
}

// The share of the triangles' edges whose two ends lie within kNear vertices.
double NearEdgeShare(const ImportedMesh& mesh) {
    int64_t near = 0;
    for (const auto& triangle : mesh.triangles)
        for (int k = 0; k < 3; ++k) near += std::abs(triangle[k] - triangle[(k + 1) % 3]) <= kNear ? 1 : 0;
    return static_cast<double>(near) / static_cast<double>(3 * std::max<size_t>(mesh.triangles.size(), 1));
}

TEST(InputZOrder, GivesTheSameMeshWithNeighboursNearAndSortsOnlyOnce) {
    const ImportedMesh input = ShuffledMesh(GridMesh(60, true), 11);
    SlotRenumbering moved;
    const ImportedMesh sorted = SortedAlongZOrder(input, moved);
    ASSERT_EQ(sorted.positions.size(), input.positions.size());
    ASSERT_EQ(sorted.texCoords.size(), input.texCoords.size());
    ASSERT_EQ(sorted.triangles.size(), input.triangles.size());
    for (size_t v = 0; v < input.positions.size(); ++v) {
        const size_t to = static_cast<size_t>(moved.vertexSlot[v]);
        EXPECT_EQ(sorted.positions[to].x, input.positions[v].x);
        EXPECT_EQ(sorted.texCoords[to], input.texCoords[v]);
    }
    for (size_t t = 0; t < input.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(sorted.triangles[static_cast<size_t>(moved.faceSlot[t])][k],
                      moved.vertexSlot[static_cast<size_t>(input.triangles[t][k])]);
    EXPECT_LT(NearEdgeShare(input), 0.1);
    EXPECT_GT(NearEdgeShare(sorted), 0.75);

    SlotRenumbering again;
    SortedAlongZOrder(sorted, again);
    for (size_t v = 0; v < again.vertexSlot.size(); ++v) EXPECT_EQ(again.vertexSlot[v], static_cast<int32_t>(v));
    for (size_t t = 0; t < again.faceSlot.size(); ++t) EXPECT_EQ(again.faceSlot[t], static_cast<int32_t>(t));
}

// Sorting reads every triangle's vertices and every vertex's texture coordinate, so a
// mesh that lacks some is left as it is, and the builder refuses it as it would anyway.
TEST(InputZOrder, LeavesAMeshItCannotReadToTheBuildersRefusal) {
    ImportedMesh outOfRange = ShuffledMesh(GridMesh(6, false), 3);
    outOfRange.triangles[5][1] = 999;
    ImportedMesh negative = ShuffledMesh(GridMesh(6, false), 3);
    negative.triangles[0][0] = -1;
    ImportedMesh partialUv = ShuffledMesh(GridMesh(6, true), 3);
    partialUv.texCoords.pop_back();
    const struct {
        const char* what;
        AuthoringProblem problem;
        ImportedMesh mesh;
    } cases[] = {{"names vertex 999", AuthoringProblem::TriangleVertexOutOfRange, outOfRange},
                 {"names vertex -1", AuthoringProblem::TriangleVertexOutOfRange, negative},
                 {"some vertices only", AuthoringProblem::PartialTexCoords, partialUv}};
    for (const auto& c : cases) {
        SlotRenumbering moved;
        const ImportedMesh same = SortedAlongZOrder(c.mesh, moved);
        EXPECT_EQ(same.triangles, c.mesh.triangles) << c.what;
        EXPECT_EQ(same.texCoords, c.mesh.texCoords) << c.what;
        ASSERT_EQ(moved.vertexSlot.size(), c.mesh.positions.size()) << c.what;
        for (size_t v = 0; v < moved.vertexSlot.size(); ++v) EXPECT_EQ(moved.vertexSlot[v], static_cast<int32_t>(v));

        ImportedScene imported;
        imported.meshes.push_back(c.mesh);
        imported.materials.emplace_back();
        Scene scene;
        AssemblyReport report;
        AuthoringReport error;
        EXPECT_FALSE(AssembleScene(imported, BaseSize{}, nullptr, scene, report, error)) << c.what;
        EXPECT_EQ(error.problem, c.problem) << c.what;
    }
}

} // namespace
} // namespace vistrel::testing
