// The builder's oracle: a progressive mesh, walked down to its base and back up split by
// split through the refinement, gives back exactly the mesh it was built from.

#include "ProceduralMeshes.h"
#include "ProgressiveChecks.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "refine/Refinement.h"
#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <bit>
#include <map>
#include <set>
#include <string>

namespace vistrel::testing {
namespace {

struct OracleCase {
    const char* name;
    ImportedMesh (*make)();
    double baseRatio;
    bool targetReachable;   // false: the seam vertices alone outnumber the target
    bool checkEveryStep;    // invariants after every undo and apply (small meshes only)
    int regions = 1;        // coarsened in this many regions at once first
};

ImportedMesh ClosedSphere() { return SphereMesh(16, 24, false); }
ImportedMesh TexturedSphere() { return SphereMesh(12, 16, true); }
ImportedMesh PlainTorus() { return TorusMesh(20, 12, false); }
ImportedMesh TexturedTorus() { return TorusMesh(16, 10, true); }
ImportedMesh OpenGrid() { return GridMesh(16, false); }
ImportedMesh TexturedGrid() { return GridMesh(12, true); }
ImportedMesh FourSpheres() { return SpheresMesh(4, 8, 12); }
ImportedMesh LargerTexturedTorus() { return TorusMesh(30, 16, true); }
ImportedMesh WideSphere() { return SphereMesh(182, 182, true); } // 32942 vertices, 65884 faces

// WideSlots skips the per-step invariant checks: losing more than half of its 65884 faces at two
// per collapse means over 16000 splits, each of which would be checked on the way down and again
// on the way up.
const OracleCase kCases[] = {
    {"ClosedSphere", ClosedSphere, 0.05, true, true},
    {"TexturedSphereWithSeam", TexturedSphere, 0.02, false, true},
    {"Torus", PlainTorus, 0.05, true, true},
    {"TexturedTorus", TexturedTorus, 0.1, false, true},
    {"OpenGridWithBoundary", OpenGrid, 0.3, true, true},
    {"TexturedGrid", TexturedGrid, 0.3, true, true},
    {"SeveralComponents", FourSpheres, 0.1, true, true},
    {"WideSlots", WideSphere, 0.02, true, false},
};

// Regions collapsed on threads of their own, then carried back and finished whole (the
// instantiation's name puts these cases in the thread-sanitized run).
const OracleCase kRegionCases[] = {
    {"ClosedSphereInRegions", ClosedSphere, 0.05, true, true, 4},
    {"TexturedTorusInRegions", LargerTexturedTorus, 0.05, false, true, 3},
    {"SeveralComponentsInRegions", FourSpheres, 0.1, true, true, 3},
    {"WideSlotsInRegions", WideSphere, 0.02, true, false, 6},
};

class ProgressiveOracle : public ::testing::TestWithParam<OracleCase> {};

// Undoes every group's chain to the base, checking as it goes.
void UndoToBase(MeshObject& object, bool checkEveryStep) {
    // Expects a fully refined object, because the undone count is compared with the whole chain.
    // Groups are undone one after another, so later groups are still at full detail while an
    // earlier one is already at its base.
    for (int32_t g = 0; g < object.groupCount(); ++g) {
        int32_t undone = 0;
        while (UndoSplit(object, g)) {
            ++undone;
            if (checkEveryStep) {
                // A fatal assertion leaves only this helper, so a caller that must not go on has
                // to test HasFatalFailure.
                ASSERT_EQ(CheckMeshInvariants(object), "") << "group " << g << " after undo " << undone;
            }
        }
        EXPECT_EQ(undone, object.groups[g].splitCount) << "group " << g;
        EXPECT_EQ(object.groups[g].appliedIndex, -1);
        EXPECT_EQ(object.groups[g].currentSplit, nullptr);
    }
}

// The reverse of UndoToBase, which has to run first: from a half-refined state the count of
// applied splits would fall short of splitCount.
void ApplyToFull(MeshObject& object, bool checkEveryStep) {
    for (int32_t g = 0; g < object.groupCount(); ++g) {
        int32_t applied = 0;
        while (ApplyNextSplit(object, g)) {
            ++applied;
            // Runs even without checkEveryStep, as it looks only at the faces of one split. It
            // must come before the group's next split, which replaces currentSplit.
            ASSERT_EQ(CheckAppliedRecord(object, g), "") << "group " << g << " split " << applied;
            if (checkEveryStep) {
                ASSERT_EQ(CheckMeshInvariants(object), "") << "group " << g << " after apply " << applied;
            }
        }
        EXPECT_EQ(applied, object.groups[g].splitCount) << "group " << g;
    }
}

// Vertices on an edge that only one triangle uses (a boundary or a texture seam).
std::vector<int32_t> BoundaryVertices(const ImportedMesh& mesh) {
    std::map<std::pair<int32_t, int32_t>, int> uses;
    // The smaller index goes first in the key, so both directions of an edge add to one count. For
    // triangles 0 1 2 and 0 2 3 the edge 0-2 counts two and the four others one, which makes all
    // four vertices boundary.
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}] += 1;
    std::set<int32_t> boundary;
    for (const auto& [edge, count] : uses)
        if (count == 1) boundary.insert({edge.first, edge.second});
    return {boundary.begin(), boundary.end()};
}

// Group records of the base mesh: the anchor is a present face of the group, and the
// counts are the group's present faces and vertices.
std::string CheckGroupRecords(const MeshObject& object) {
    std::string problems;
    std::vector<int32_t> faces(object.groups.size(), 0), vertices(object.groups.size(), 0);
    std::vector<int32_t> groupOfVertex(object.vertices.size(), -1);
    for (const auto& face : object.faces) {
        if (!face) continue;
        const uint16_t group = object.faceMark(*face).group;
        faces[group] += 1;
        // Writing the group by vertex slot counts a vertex once however many faces use it. This
        // relies on no vertex being shared by two groups, where the last face would win.
        for (const Vertex* v : face->vertices) groupOfVertex[v->index] = group;
    }
    // Slots still at -1 belong to no present face, such as vertices whose splits are undone.
    for (const int32_t g : groupOfVertex)
        if (g >= 0) vertices[g] += 1;
    for (size_t g = 0; g < object.groups.size(); ++g) {
        const SplitGroup& group = object.groups[g];
        const Face* anchor = object.faceAt(group.anchorFace);
        if (anchor == nullptr || object.faceMark(*anchor).group != g) problems += "group " + std::to_string(g) + " anchor; ";
        if (group.faceCount != faces[g]) problems += "group " + std::to_string(g) + " faceCount; ";
        if (group.vertexCount != vertices[g]) problems += "group " + std::to_string(g) + " vertexCount; ";
    }
    return problems;
}

TEST_P(ProgressiveOracle, WalksDownToTheBaseAndBackToTheInput) {
    const OracleCase& c = GetParam();
    const ImportedMesh input = c.make();
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(input, BaseSize{0, c.baseRatio}, nullptr, built, error, c.regions))
        << ::testing::PrintToString(error.details);
    MeshObject& object = *built.object;
    ASSERT_GT(built.splitCount, 0);
    EXPECT_EQ(object.usesWideIndices(), input.triangles.size() > 65535 || input.positions.size() > 65535);

    // As handed over: the full mesh, every chain applied to its end.
    const std::vector<int> depth = SplitHistoryDepth(object);
    EXPECT_EQ(CheckMeshInvariants(object), "");
    EXPECT_EQ(CompareWithInput(object, input, depth), "");
    EXPECT_EQ(CheckPriorities(object), "");
    for (const SplitGroup& group : object.groups) {
        EXPECT_EQ(group.appliedIndex, group.splitCount - 1);
        EXPECT_EQ(group.currentSplit, group.splitCount > 0 ? group.records.back() : nullptr);
    }

    UndoToBase(object, c.checkEveryStep);
    if (HasFatalFailure()) return;
    EXPECT_EQ(CheckMeshInvariants(object), "");
    EXPECT_EQ(object.activeFaces, built.baseFaces);
    EXPECT_EQ(CheckGroupRecords(object), "");
    if (c.targetReachable) EXPECT_LE(built.baseFaces, built.targetFaces);
    else EXPECT_GT(built.baseFaces, built.targetFaces);
    // Boundary and seam vertices never move: the base keeps them where the input has them.
    for (const int32_t v : BoundaryVertices(input)) EXPECT_EQ(depth[v], 0) << "boundary vertex " << v;
    EXPECT_LT(built.baseFaces, static_cast<int32_t>(input.triangles.size()) / 2) << "hardly simplified";

    ApplyToFull(object, c.checkEveryStep);
    if (HasFatalFailure()) return;
    EXPECT_EQ(CheckMeshInvariants(object), "");
    EXPECT_EQ(CompareWithInput(object, input, depth), "");
}

std::string CaseName(const ::testing::TestParamInfo<OracleCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Meshes, ProgressiveOracle, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(RegionalCollapses, ProgressiveOracle, ::testing::ValuesIn(kRegionCases), CaseName);

TEST(ProgressiveMeshBuilder, SeveralComponentsGetOneGroupEach) {
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(SpheresMesh(3, 8, 12), BaseSize{0, 0.2}, nullptr, built, error)) << ::testing::PrintToString(error.details);
    ASSERT_EQ(built.object->groupCount(), 3);
    for (const SplitGroup& group : built.object->groups) EXPECT_GT(group.splitCount, 0);
}

// Every split record of every group, field by field, in chain order.
std::vector<std::vector<int64_t>> RecordsOf(const MeshObject& object) {
    std::vector<std::vector<int64_t>> records;
    for (const SplitGroup& group : object.groups)
        for (const VertexSplit* r : group.records) {
            std::vector<int64_t> fields = {r->leftMaterial, r->rightMaterial, r->leftCorner, r->rightCorner,
                                           std::bit_cast<int32_t>(r->priority), std::bit_cast<int32_t>(r->delta.x),
                                           std::bit_cast<int32_t>(r->delta.y), std::bit_cast<int32_t>(r->delta.z),
                                           r->splitVertex, r->newVertex, r->leftVertex, r->rightVertex, r->leftFace,
                                           r->rightFace, r->leftOuter[0], r->leftOuter[1], r->rightOuter[0],
                                           r->rightOuter[1]};
            fields.insert(fields.end(), r->movedFaces.begin(), r->movedFaces.end());
            records.push_back(std::move(fields));
        }
    return records;
}

// A flat square of n x n cells: every collapse inside costs nothing, so the regions'
// records all have the same priority and only the order they are merged in tells them
// apart.
ImportedMesh FlatGrid(int n) {
    ImportedMesh mesh;
    mesh.name = "flat";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) mesh.positions.push_back({float(i), float(j), 0.0f});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t a = j * (n + 1) + i;
            mesh.triangles.push_back({a, a + 1, a + n + 2});
            mesh.triangles.push_back({a, a + n + 2, a + n + 1});
        }
    return mesh;
}

// Regions are collapsed on as many threads as the process may use: the records must not
// depend on how many that is, nor on which region happens to finish first.
TEST(RegionalCollapses, GiveTheSameRecordsOnAnyNumberOfThreads) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The grid of 200,978 faces is large enough for its full re-queues to be ranked in
    // parts on several threads.
    for (const ImportedMesh& input : {SphereMesh(60, 80, false), FlatGrid(60), FlatGrid(317)}) {
        std::vector<std::vector<std::vector<int64_t>>> runs;
        for (const cpu_set_t* cpus : {&one, &all, &all}) {
            ASSERT_EQ(sched_setaffinity(0, sizeof *cpus, cpus), 0);
            ProgressiveMesh built;
            AuthoringReport error;
            ASSERT_TRUE(BuildProgressiveMesh(input, BaseSize{0, 0.02}, nullptr, built, error, 8));
            runs.push_back(RecordsOf(*built.object));
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        ASSERT_FALSE(runs[0].empty()) << input.name;
        EXPECT_TRUE(runs[0] == runs[1]) << input.name << ": one thread against all";
        EXPECT_TRUE(runs[1] == runs[2]) << input.name << ": all threads, twice";
    }
}

TEST(ProgressiveMeshBuilder, BaseFacesOptionSetsTheTarget) {
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(SphereMesh(16, 24, false), BaseSize{100, 0}, nullptr, built, error)) << ::testing::PrintToString(error.details);
    // The sphere has 2 * 24 * 15 = 720 faces, so 310 collapses reach 100 exactly; the lower bound
    // below leaves room for one more.
    EXPECT_EQ(built.targetFaces, 100);
    EXPECT_LE(built.baseFaces, 100);
    EXPECT_GE(built.baseFaces, 98); // each collapse removes two faces
}

TEST(ProgressiveMeshBuilder, ProgressRisesToOne) {
    std::vector<double> seen;
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(SphereMesh(30, 40, false), BaseSize{0, 0.05},
                                     [&](double f) { seen.push_back(f); }, built, error));
    // Enough reports to make the order check mean something; being fatal, it also keeps
    // seen.back() from reading an empty vector.
    ASSERT_GT(seen.size(), 10u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 1.0);
}

// Each case but the last damages an otherwise sound sphere in one way, so the reported problem
// points to that damage. The last is an empty mesh.
TEST(ProgressiveMeshBuilder, RefusesInputItCannotTake) {
    struct Bad {
        const char* what;
        AuthoringProblem problem;
        ImportedMesh mesh;
    };
    ImportedMesh outOfRange = SphereMesh(4, 6, false);
    outOfRange.triangles[3][1] = 999;
    ImportedMesh repeated = SphereMesh(4, 6, false);
    repeated.triangles[0][2] = repeated.triangles[0][0];
    ImportedMesh notFinite = SphereMesh(4, 6, false);
    notFinite.positions[2].y = NAN;
    ImportedMesh unused = SphereMesh(4, 6, false);
    unused.positions.push_back({5, 5, 5});
    ImportedMesh partialUv = SphereMesh(4, 6, true);
    partialUv.texCoords.pop_back();
    const Bad cases[] = {{"names vertex 999", AuthoringProblem::TriangleVertexOutOfRange, outOfRange},
                         {"names a vertex twice", AuthoringProblem::TriangleRepeatsVertex, repeated},
                         {"not finite", AuthoringProblem::VertexNotFinite, notFinite},
                         {"used by no triangle", AuthoringProblem::VertexUnused, unused},
                         {"some vertices only", AuthoringProblem::PartialTexCoords, partialUv},
                         {"no triangles", AuthoringProblem::MeshWithoutTriangles, ImportedMesh{}}};
    for (const Bad& bad : cases) {
        ProgressiveMesh built;
        AuthoringReport error;
        EXPECT_FALSE(BuildProgressiveMesh(bad.mesh, BaseSize{}, nullptr, built, error)) << bad.what;
        EXPECT_EQ(error.problem, bad.problem) << bad.what << ": " << ::testing::PrintToString(error.details);
        // Fatal, because the next line reads the first detail, which must be the mesh's name.
        ASSERT_FALSE(error.details.empty()) << bad.what;
        EXPECT_EQ(error.details[0], bad.mesh.name) << bad.what;
    }
}

// Surfaces that are not manifolds everywhere (three faces on one edge, two cones
// touching at a tip) are simplified where they are manifolds and kept elsewhere; the
// result still walks down and back up exactly.
TEST(ProgressiveMeshBuilder, NonManifoldSpotsAreKeptAndTheRestSimplified) {
    ImportedMesh mesh = SphereMesh(10, 12, false);
    const int32_t north = 0;
    // Taken before the push, so it is the slot the new vertex gets.
    const int32_t tip = static_cast<int32_t>(mesh.positions.size());
    mesh.positions.push_back({0, 0, 1.5f});
    const int32_t ringA = 1, ringB = 2;
    mesh.triangles.push_back({north, ringB, ringA}); // a fin: the edge north-ringA now has three faces
    mesh.triangles.push_back({north, tip, ringA});
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(mesh, BaseSize{0, 0.1}, nullptr, built, error)) << ::testing::PrintToString(error.details);
    MeshObject& object = *built.object;
    // 50 splits stand for 100 of the mesh's 218 faces, so the odd spots at the pole must not stop
    // the rest from being simplified.
    EXPECT_GT(built.splitCount, 50);
    const std::vector<int> depth = SplitHistoryDepth(object);
    // Depth 0 means no split touched the vertex: the builder has to keep the pole and the added
    // tip out of every collapse.
    EXPECT_EQ(depth[north], 0);
    EXPECT_EQ(depth[tip], 0);
    UndoToBase(object, true);
    ApplyToFull(object, true);
    EXPECT_EQ(CompareWithInput(object, mesh, depth), "");
}

} // namespace
} // namespace vistrel::testing
