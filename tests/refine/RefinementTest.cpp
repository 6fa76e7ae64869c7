// Apply and undo on meshes whose splits are known: every split restores the mesh it
// was collapsed from, every undo the mesh before it, and the bookkeeping follows.

#include "refine/Refinement.h"
#include "refine/internal/RefinementSteps.h"
#include "support/MeshChecks.h"
#include "support/SplitFixture.h"
#include "RefineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vistrel::testing {
namespace {

// Drives split records through a one-object scene and compares the result with meshes whose states
// are known in advance. A known mesh supplies a base, an ordered list of splits and the full mesh;
// BaseScene builds the base, Receive sends the records in, and undo walks them backwards. Records
// build on one another, so they go in by fixture order and come out in exact reverse. Normals are
// refreshed separately from splits, so the tests that check them ask for a refresh first. The
// parameterised tests run on each mesh in the table, the rest on meshes picked or built for one
// feature.
struct KnownCase {
    const char* name;
    // A function rather than a mesh, so that the table can be set up during static initialisation
    // while each mesh is built on the first call.
    const KnownSplitMesh& (*mesh)();
    float tolerance; // dyadic octahedra are exact; the sphere's coordinates round
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// KnownCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KnownCase& c, std::ostream* out) { *out << c.name; }

const KnownCase kKnownCases[] = {
    {"Octahedron", CachedOctahedron, 0.0f},
    {"OctahedronWithTexCoords", CachedOctahedronUv, 0.0f},
    {"Icosphere", CachedIcosphere, 2e-6f},
    {"TwoGroups", CachedTwoGroups, 0.0f},
};

class KnownMeshTest : public ::testing::TestWithParam<KnownCase> {};

// Sized by the full mesh's groups, so a group without splits still gets an entry of 0. The counts
// give the expected splitCount, and count - 1 the expected appliedIndex.
std::vector<int> SplitsPerGroup(const KnownSplitMesh& known) {
    std::vector<int> perGroup(known.full.groups.size(), 0);
    for (const FixtureSplit& split : known.splits) perGroup[size_t(split.groupIndex)] += 1;
    return perGroup;
}

TEST_P(KnownMeshTest, FixtureMeshesAreSound) {
    const KnownSplitMesh& known = GetParam().mesh();
    ASSERT_FALSE(known.splits.empty());
    EXPECT_EQ(CheckMeshInvariants(*BuildMeshObject(known.full)), "");
    EXPECT_EQ(CheckMeshInvariants(*BuildMeshObject(known.base)), "");
    // Each split brings one new vertex and two new faces, left and right. A fixture with 3 splits
    // must therefore differ from its base by 3 vertices and 6 faces.
    EXPECT_EQ(known.full.activeVertices() - known.base.activeVertices(), int(known.splits.size()));
    EXPECT_EQ(known.full.activeFaces() - known.base.activeFaces(), 2 * int(known.splits.size()));
}

TEST_P(KnownMeshTest, ReceivingEverySplitGivesTheFullMeshAndUndoingAllGivesTheBase) {
    const KnownSplitMesh& known = GetParam().mesh();
    const float tolerance = GetParam().tolerance;
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    const std::vector<int> perGroup = SplitsPerGroup(known);

    for (size_t i = 0; i < known.splits.size(); ++i) {
        Diagnostic refusal;
        ASSERT_TRUE(Receive(*scene, known.splits[i], &refusal)) << "split " << i << ": " << refusal.ToString();
        // Checked inside the loop so that a failure names the first split that broke the mesh. It
        // is fatal because later records assume the state this one leaves.
        ASSERT_EQ(CheckMeshInvariants(object), "") << "after split " << i;
    }
    EXPECT_EQ(DescribeDifference(object, known.full, tolerance), "");
    // appliedSplits is the index of the last applied split, with -1 for none: after 5 splits it
    // reads 4.
    EXPECT_EQ(object.appliedSplits, -1 + int(known.splits.size()));
    for (size_t g = 0; g < perGroup.size(); ++g) {
        EXPECT_EQ(object.groups[g].splitCount, perGroup[g]);
        // The same convention holds per group, counted along that group's own chain: 3 applied
        // records give 2.
        EXPECT_EQ(object.groups[g].appliedIndex, perGroup[g] - 1);
        // With all records applied, the current split is the end of the chain. Taking back() needs
        // a non-empty chain, so each group of a known mesh must own at least one split.
        EXPECT_EQ(object.groups[g].currentSplit, object.groups[g].records.back());
    }

    // The test reads i before the decrement, so the body sees size - 1 down to 0 and the unsigned
    // index is not used after it wraps. UndoSplit takes a group and not a split, so going
    // backwards through the fixture is what picks the right group each time.
    for (size_t i = known.splits.size(); i-- > 0;) {
        ASSERT_TRUE(UndoSplit(object, known.splits[i].groupIndex)) << "undo " << i;
        ASSERT_EQ(CheckMeshInvariants(object), "") << "after undoing split " << i;
    }
    EXPECT_EQ(DescribeDifference(object, known.base, tolerance), "");
    EXPECT_EQ(object.appliedSplits, -1);
    for (const SplitGroup& group : object.groups) {
        EXPECT_EQ(group.appliedIndex, -1);
        // Null goes together with an appliedIndex of -1: the group has no applied record, although
        // its chain still holds them.
        EXPECT_EQ(group.currentSplit, nullptr);
    }

    // The records stay in their chains: applying them again refines the mesh again.
    for (size_t i = 0; i < known.splits.size(); ++i) {
        Diagnostic refusal;
        // No payload is sent this time. The Try form is used because it fills in the diagnostic
        // that the failure message prints.
        ASSERT_TRUE(TryApplyNextSplit(object, known.splits[i].groupIndex, &refusal))
            << "re-apply " << i << ": " << refusal.ToString();
    }
    EXPECT_EQ(CheckMeshInvariants(object), "");
    EXPECT_EQ(DescribeDifference(object, known.full, tolerance), "");
}

TEST_P(KnownMeshTest, EachSplitFollowedByItsUndoRestoresTheMeshBeforeIt) {
    const KnownSplitMesh& known = GetParam().mesh();
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    // Receiving everything and then undoing it leaves the mesh at its base with full chains, so
    // the loop below can step through stored records.
    for (const FixtureSplit& split : known.splits) ASSERT_TRUE(Receive(*scene, split));
    for (size_t i = known.splits.size(); i-- > 0;) ASSERT_TRUE(UndoSplit(object, known.splits[i].groupIndex));

    for (size_t i = 0; i < known.splits.size(); ++i) {
        const int32_t group = known.splits[i].groupIndex;
        const FixtureMesh before = SnapshotMesh(object);
        // Counters are compared as exact text, apart from the geometry, which is allowed a
        // rounding tolerance.
        const std::string counters = DescribeCounters(object);
        ASSERT_TRUE(ApplyNextSplit(object, group));
        ASSERT_TRUE(UndoSplit(object, group));
        // The split vertex returns to the midpoint, equal to where it was up to rounding.
        EXPECT_EQ(DescribeDifference(object, before, 1e-6f), "") << "split " << i;
        EXPECT_EQ(DescribeCounters(object), counters) << "split " << i;
        EXPECT_EQ(CheckMeshInvariants(object), "") << "split " << i;
        // Moves the mesh on for the next round. Without this second apply, the next split would be
        // tried on a mesh that lacks the one before it.
        ASSERT_TRUE(ApplyNextSplit(object, group));
    }
}

TEST_P(KnownMeshTest, NothingToApplyOrUndoChangesNothing) {
    const KnownSplitMesh& known = GetParam().mesh();
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    const int32_t groups = object.groupCount();

    const std::string base = DumpMeshState(object);
    // Runs one past the valid range at both ends: with two groups, g takes -1, 0, 1 and 2. The
    // valid groups fail here because nothing has been received, the outer two because they do not
    // exist.
    for (int32_t g = -1; g <= groups; ++g) {
        EXPECT_FALSE(UndoSplit(object, g)) << "group " << g;
        EXPECT_FALSE(ApplyNextSplit(object, g)) << "group " << g << " has no records yet";
    }
    EXPECT_EQ(DumpMeshState(object), base);

    for (const FixtureSplit& split : known.splits) ASSERT_TRUE(Receive(*scene, split));
    const std::string full = DumpMeshState(object);
    // Valid groups are now refused for another reason: their chains are applied to the end.
    for (int32_t g = -1; g <= groups; ++g) EXPECT_FALSE(ApplyNextSplit(object, g)) << "group " << g;
    // Undo is tried just with the out-of-range indices, since a valid group has splits applied
    // here and would really undo one.
    EXPECT_FALSE(UndoSplit(object, -1));
    EXPECT_FALSE(UndoSplit(object, groups));
    EXPECT_EQ(DumpMeshState(object), full);

    for (size_t i = known.splits.size(); i-- > 0;) ASSERT_TRUE(UndoSplit(object, known.splits[i].groupIndex));
    // A new dump is taken instead of reusing base, because undoing can leave a split vertex
    // rounded and its face list in a different order from the start.
    const std::string undone = DumpMeshState(object);
    for (int32_t g = 0; g < groups; ++g) EXPECT_FALSE(UndoSplit(object, g)) << "group " << g;
    EXPECT_EQ(DumpMeshState(object), undone);
}

// The lambda's result becomes the last part of the test name, so names in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Meshes, KnownMeshTest, ::testing::ValuesIn(kKnownCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitCorners, EveryCornerValuePlacesTheVerticesWhereTheRecordSays) {
    const KnownSplitMesh& known = CachedIcosphere();
    auto scene = BaseScene(known);
    const MeshObject& object = *scene->objects[0];
    std::set<int> leftCorners, rightCorners;
    for (const FixtureSplit& split : known.splits) {
        // The corners are checked straight after each split, while the two new faces are still as
        // the record made them; a later split may replace their vertices or neighbours.
        ASSERT_TRUE(Receive(*scene, split));
        const VertexSplit& r = split.record;
        const int c = r.leftCorner, d = r.rightCorner;
        const Face& left = *object.faceAt(r.leftFace);
        const Face& right = *object.faceAt(r.rightFace);
        // leftCorner 2: split vertex in corner 2, new vertex in 0, leftVertex in 1.
        EXPECT_EQ(left.vertices[c]->index, r.splitVertex);
        EXPECT_EQ(left.vertices[(c + 1) % 3]->index, r.newVertex);
        EXPECT_EQ(left.vertices[(c + 2) % 3]->index, r.leftVertex);
        // The right face holds the shared edge the other way round, new vertex first, so both
        // faces wind alike. With rightCorner 1, the new vertex is in corner 1, the split vertex in
        // 2 and rightVertex in 0.
        EXPECT_EQ(right.vertices[d]->index, r.newVertex);
        EXPECT_EQ(right.vertices[(d + 1) % 3]->index, r.splitVertex);
        EXPECT_EQ(right.vertices[(d + 2) % 3]->index, r.rightVertex);
        // neighbours[k] lies across the edge from corner k to corner k + 1. The shared edge starts
        // at corner c in the left face and at d in the right, hence the two indices.
        EXPECT_EQ(left.neighbours[c], &right);
        EXPECT_EQ(right.neighbours[d], &left);
        EXPECT_EQ(object.faceMark(left).material, r.leftMaterial);
        EXPECT_EQ(object.faceMark(right).material, r.rightMaterial);
        leftCorners.insert(c);
        rightCorners.insert(d);
    }
    // Makes sure the fixture really covers all three values on each side, including those where
    // the modulo wraps. A changed sphere that misses one fails here.
    EXPECT_EQ(leftCorners, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(rightCorners, (std::set<int>{0, 1, 2}));
}

// Takes the list by value and keeps the order of what remains, which the order checks rely on: {5,
// 2, 7, 3} without {2, 3} gives {5, 7}.
std::vector<int32_t> Without(std::vector<int32_t> list, const MovedFaceList& removed) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](int32_t f) { return std::find(removed.begin(), removed.end(), f) != removed.end(); }),
               list.end());
    return list;
}

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SplitFaceLists, ApplyAndUndoKeepTheirNodeOrders) {
    const KnownSplitMesh& known = CachedIcosphere();
    // At least two moved faces are needed, since a single one reads the same in both directions
    // and would prove nothing about order.
    const auto chosen = std::find_if(known.splits.begin(), known.splits.end(),
                                     [](const FixtureSplit& s) { return s.record.movedFaces.size() >= 2; });
    ASSERT_NE(chosen, known.splits.end());
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    // Brings the mesh to the state the chosen record expects, stopping just before it.
    for (auto it = known.splits.begin(); it != chosen; ++it) ASSERT_TRUE(Receive(*scene, *it));

    const VertexSplit& r = chosen->record;
    // The three lists must be read before the chosen split is received, as applying it changes all
    // of them.
    const std::vector<int32_t> split = FaceListSlots(object, r.splitVertex);
    const std::vector<int32_t> left = FaceListSlots(object, r.leftVertex);
    const std::vector<int32_t> right = FaceListSlots(object, r.rightVertex);
    // Pushing at the head reverses the order: moving faces {4, 9} leaves 9 before 4. Once L and
    // then R are pushed too, the new vertex's list reads R, L, 9, 4.
    const std::vector<int32_t> movedReversed(r.movedFaces.rbegin(), r.movedFaces.rend());
    ASSERT_TRUE(Receive(*scene, *chosen));

    // Moved nodes are pushed at the new vertex's head in moved order, then L and R
    // are pushed on leftVertex, rightVertex, s, t, s, t.
    EXPECT_EQ(FaceListSlots(object, r.newVertex), Concat({r.rightFace, r.leftFace}, movedReversed));
    EXPECT_EQ(FaceListSlots(object, r.splitVertex), Concat({r.rightFace, r.leftFace}, Without(split, r.movedFaces)));
    EXPECT_EQ(FaceListSlots(object, r.leftVertex), Concat({r.leftFace}, left));
    EXPECT_EQ(FaceListSlots(object, r.rightVertex), Concat({r.rightFace}, right));

    // Undo frees the new faces' nodes and appends the new vertex's list to the split vertex's.
    ASSERT_TRUE(UndoSplit(object, chosen->groupIndex));
    // Undo does not bring back the split vertex's old order. If its list was {1, 4, 2, 9} and {4,
    // 9} moved, it ends as {1, 2, 9, 4}. The left and right lists lost just the node at their
    // head, so they return exactly.
    EXPECT_EQ(FaceListSlots(object, r.splitVertex), Concat(Without(split, r.movedFaces), movedReversed));
    EXPECT_EQ(FaceListSlots(object, r.leftVertex), left);
    EXPECT_EQ(FaceListSlots(object, r.rightVertex), right);
}

// Averages the normals stored on the faces, not newly computed ones, and adds them in list order.
// Float sums depend on that order, which matters where the result is compared exactly. A vertex
// without faces gets a default Vec3.
Vec3 AverageOfStoredFaceNormals(const Vertex& vertex) {
    Vec3 sum;
    int count = 0;
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next, ++count) sum += node->face()->normal;
    return count > 0 ? sum / float(count) : Vec3{};
}

TEST(SplitNormals, RefreshedNormalsAreFaceAveragesWithoutRenormalising) {
    const KnownSplitMesh& known = CachedIcosphere();
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    bool someShorterThanOne = false;
    for (const FixtureSplit& split : known.splits) {
        ASSERT_TRUE(Receive(*scene, split));
        RefreshStaleNormals(object);
        for (const int32_t slot : {split.record.splitVertex, split.record.newVertex}) {
            const Vertex& vertex = *object.vertexAt(slot);
            for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next) {
                const Vec3 unit = FaceNormal(*node->face());
                EXPECT_EQ(node->face()->normal, unit) << "face " << node->face()->index;
                // Every other corner of a refreshed face has its own fresh average.
                for (const Vertex* corner : node->face()->vertices) {
                    const Vec3 want = AverageOfStoredFaceNormals(*corner);
                    EXPECT_NEAR(corner->normal.x, want.x, 1e-6f) << "vertex " << corner->index;
                    EXPECT_NEAR(corner->normal.y, want.y, 1e-6f) << "vertex " << corner->index;
                    EXPECT_NEAR(corner->normal.z, want.z, 1e-6f) << "vertex " << corner->index;
                }
            }
            // One short normal in the whole run is enough to show that averages are left as they
            // are. Two unit normals at right angles, for example, average to a length of about
            // 0.707, while a renormalised one would stay near 1.
            someShorterThanOne |= Length(vertex.normal) < 0.999f;
        }
    }
    EXPECT_TRUE(someShorterThanOne) << "averages of unit normals on a sphere are shorter than 1";
}

// Splits and undos only mark the vertices they move; refreshing the marks later, after
// any number of records, must leave every normal bit for bit as refreshing around both
// vertices after each split, and around the kept vertex after each undo, does.
TEST(SplitNormals, DeferredRefreshGivesWhatRefreshingAfterEveryRecordGives) {
    for (const KnownSplitMesh* known : {&CachedIcosphere(), &CachedTwoGroups()}) {
        // Refreshes after every split, after every third, and once at the very end.
        for (const size_t batch : {size_t{1}, size_t{3}, known->splits.size()}) {
            auto eager = BaseScene(*known);
            auto deferred = BaseScene(*known);
            MeshObject& eagerObject = *eager->objects[0];
            MeshObject& deferredObject = *deferred->objects[0];
            for (size_t i = 0; i < known->splits.size(); ++i) {
                const FixtureSplit& split = known->splits[i];
                ASSERT_TRUE(Receive(*eager, split));
                RefreshNormalsAround(eagerObject, split.record.splitVertex);
                RefreshNormalsAround(eagerObject, split.record.newVertex);
                ASSERT_TRUE(Receive(*deferred, split));
                // The last split always refreshes, even in an unfinished batch: with 7 splits and
                // a batch of 3, the refresh follows i = 2, 5 and 6. In between, the deferred mesh
                // still has stale normals and cannot be compared.
                if ((i + 1) % batch != 0 && i + 1 != known->splits.size()) continue;
                RefreshStaleNormals(deferredObject);
                ASSERT_EQ(DumpMeshState(deferredObject), DumpMeshState(eagerObject)) << "after split " << i;
            }
            // Undo the last two records of group 0, re-apply one, then refresh.
            for (int undo = 0; undo < 2; ++undo) {
                // Must be read before the undo, which moves currentSplit back to the previous
                // record or to null. Group 0 needs at least two applied records for this loop.
                const int32_t kept = eagerObject.groups[0].currentSplit->splitVertex;
                ASSERT_TRUE(UndoSplit(eagerObject, 0));
                RefreshNormalsAround(eagerObject, kept);
                // The deferred mesh gets no refresh here, so the marks of both undos and of the
                // apply below pile up for a single one.
                ASSERT_TRUE(UndoSplit(deferredObject, 0));
            }
            ASSERT_TRUE(ApplyNextSplit(eagerObject, 0));
            // After an apply the order is the other way round: currentSplit now names the record
            // just applied, so it is read afterwards.
            RefreshNormalsAround(eagerObject, eagerObject.groups[0].currentSplit->splitVertex);
            RefreshNormalsAround(eagerObject, eagerObject.groups[0].currentSplit->newVertex);
            ASSERT_TRUE(ApplyNextSplit(deferredObject, 0));
            RefreshStaleNormals(deferredObject);
            EXPECT_EQ(DumpMeshState(deferredObject), DumpMeshState(eagerObject)) << "after the undos, batch " << batch;
            // A refresh must also use up its marks, or the next one would repeat the work.
            EXPECT_TRUE(deferredObject.staleNormalVertices.empty());
        }
    }
}

// Two cones on a ring of 40 vertices: each pole has 40 faces, more than the moved-face
// and corner sets keep inline, so collapsing a pole into the ring gives a split whose
// apply, checks and normal refresh take their large-set paths.
KnownSplitMesh KnownBicone() {
    constexpr int kRing = 40;
    // Vertices 0 to 39 are the ring, 40 the top and 41 the bottom. Top faces take slots 0 to 39,
    // bottom faces 40 to 79.
    constexpr int32_t kTop = kRing, kBottom = kRing + 1;
    FixtureMesh full;
    for (int i = 0; i < kRing; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kRing;
        full.vertices.push_back(FixtureVertex{{std::cos(angle), std::sin(angle), 0.0f}});
    }
    full.vertices.push_back(FixtureVertex{{0.0f, 0.0f, 1.0f}});
    full.vertices.push_back(FixtureVertex{{0.0f, 0.0f, -1.0f}});
    auto next = [](int i) { return (i + 1) % kRing; };
    // Adding kRing - 1 instead of subtracting 1 keeps the value from going negative: previous(0)
    // is 39.
    auto previous = [](int i) { return (i + kRing - 1) % kRing; };
    for (int i = 0; i < kRing; ++i) { // top face i: ring i, ring i+1, top
        FixtureFace face;
        face.corners[0] = i, face.corners[1] = next(i), face.corners[2] = kTop;
        // Neighbours follow the edges from corner k to k + 1. Top face 0 has corners 0, 1, 40 and
        // neighbours 40 below its ring edge, then 1 and 39 beside it.
        face.neighbours[0] = kRing + i, face.neighbours[1] = next(i), face.neighbours[2] = previous(i);
        full.faces.push_back(face);
    }
    for (int i = 0; i < kRing; ++i) { // bottom face i: ring i+1, ring i, bottom
        FixtureFace face;
        // The ring corners are swapped compared with the top face, so the shared edge runs in
        // opposite directions and both cones wind alike. Bottom face 0 has corners 1, 0, 41 and
        // neighbours 0, 79, 41.
        face.corners[0] = next(i), face.corners[1] = i, face.corners[2] = kBottom;
        face.neighbours[0] = i, face.neighbours[1] = kRing + previous(i), face.neighbours[2] = kRing + next(i);
        full.faces.push_back(face);
    }
    FixtureGroup group;
    group.faceCount = full.activeFaces();
    group.vertexCount = full.activeVertices();
    full.groups.push_back(group);

    KnownSplitMesh known;
    known.full = full;
    known.base = full;
    FixtureSplit split;
    std::string why;
    // Collapses the edge between ring vertex 0 and the top in known.base itself, and fills in the
    // split that reverses it. EXPECT is used because GoogleTest's fatal ASSERT macros do not
    // compile in a function that returns a value.
    EXPECT_TRUE(CollapseEdge(known.base, 0, kTop, split, &why)) << why;
    // The collapse can leave the base with another anchor face, and applying the split does not
    // change it back, so the expected full mesh takes the base's anchor.
    known.full.groups[0].anchorFace = known.base.groups[0].anchorFace; // splits keep the anchor
    known.splits.push_back(split);
    return known;
}

TEST(SplitNormals, AHighValenceSplitRestoresTheMeshAndItsNormalsExactly) {
    const KnownSplitMesh known = KnownBicone();
    ASSERT_EQ(known.splits.size(), 1u);
    // Guards the purpose of the test. The pole has 40 faces and the two on the collapsed edge are
    // removed, which leaves 38 to move.
    ASSERT_GT(known.splits[0].record.movedFaces.size(), 32u);
    auto scene = BaseScene(known);
    MeshObject& object = *scene->objects[0];
    Diagnostic refusal;
    ASSERT_TRUE(Receive(*scene, known.splits[0], &refusal)) << refusal.ToString();
    RefreshStaleNormals(object);
    EXPECT_EQ(DescribeDifference(object, known.full, 1e-5f), "");
    // Covers the corners of each face around both vertices, with exact equality: the helper adds
    // in the same list order as the refresh has to.
    for (const int32_t slot : {known.splits[0].record.splitVertex, known.splits[0].record.newVertex})
        for (const FaceNode* node = object.vertexAt(slot)->faceList; node != nullptr; node = node->next)
            for (const Vertex* corner : node->face()->vertices)
                EXPECT_EQ(corner->normal, AverageOfStoredFaceNormals(*corner)) << "vertex " << corner->index;
    const std::string applied = DumpMeshState(object);
    RefreshNormalsAround(object, known.splits[0].record.splitVertex);
    RefreshNormalsAround(object, known.splits[0].record.newVertex);
    // Refreshing around both vertices once more must change nothing, which shows that the deferred
    // refresh had already reached everything they touch.
    EXPECT_EQ(DumpMeshState(object), applied);
    ASSERT_TRUE(UndoSplit(object, 0));
    EXPECT_EQ(DescribeDifference(object, known.base, 1e-5f), "");
}

TEST(SplitAnchor, UndoMovesAnAnchorOnARemovedFaceToLeftOuter0) {
    const KnownSplitMesh& known = CachedOctahedron();
    const VertexSplit& r = known.splits[0].record;
    // An outer face borders the split but is not removed by the undo, so an anchor on it has to
    // stay put.
    const int32_t otherFace = r.rightOuter[0];
    struct Case { const char* name; int32_t anchor; int32_t afterUndo; };
    const Case cases[] = {{"left face", r.leftFace, r.leftOuter[0]},
                          {"right face", r.rightFace, r.leftOuter[0]},
                          {"a face that stays", otherFace, otherFace}};
    for (const Case& c : cases) {
        // Each case needs its own scene, because both the anchor written below and the undo change
        // the object.
        auto scene = BaseScene(known);
        MeshObject& object = *scene->objects[0];
        ASSERT_TRUE(Receive(*scene, known.splits[0]));
        // Set by hand, since applying a split leaves the anchor alone and would not put it on a
        // new face.
        object.groups[0].anchorFace = c.anchor;
        ASSERT_TRUE(UndoSplit(object, 0));
        // Both removed faces lead to the same leftOuter[0], which outlives the undo, so the anchor
        // still names a face that exists.
        EXPECT_EQ(object.groups[0].anchorFace, c.afterUndo) << c.name;
    }
}

// A record that moves no face cannot be consistent: leftOuter 0 would border the new
// vertex's edge without having the new vertex. It is refused with the mesh unchanged.
TEST(SplitWithoutMovedFaces, IsRefusedWithTheMeshUnchanged) {
    // An octahedron with room for one more vertex and two more faces; the top pole 4
    // would split between its edges to vertices 0 (faces 0 and 3) and 1 (faces 1 and 2).
    FixtureMesh mesh = OctahedronMesh(false);
    // An octahedron fills vertices 0 to 5 and faces 0 to 7, so these empty entries become vertex
    // slot 6 and face slots 8 and 9, which the record names as its new ones.
    mesh.vertices.emplace_back();
    mesh.faces.emplace_back();
    mesh.faces.emplace_back();
    // movedFaces is left empty on purpose, so the face count passed to ReceiveSplit is 0. The
    // other fields describe a plausible split, so that the empty list is what gets it refused.
    FixtureSplit split;
    VertexSplit& r = split.record;
    r.splitVertex = 4;
    r.newVertex = 6;
    r.leftVertex = 0;
    r.rightVertex = 1;
    r.leftFace = 8;
    r.rightFace = 9;
    r.leftOuter[0] = 0;
    r.leftOuter[1] = 3;
    r.rightOuter[0] = 1;
    r.rightOuter[1] = 2;
    r.leftCorner = 1;
    r.rightCorner = 2;
    r.delta = {0.0f, 0.0f, 0.25f};

    auto scene = BuildScene({&mesh}, 1);
    MeshObject& object = *scene->objects[0];
    const std::string before = DumpMeshState(object);
    Diagnostic refusal;
    EXPECT_FALSE(Receive(*scene, split, &refusal));
    // Checking the code and not just the failure keeps the test from passing when the record is
    // refused for some other reason.
    EXPECT_EQ(refusal.code, DiagnosticCode::SplitMovesNoFaces) << refusal.ToString();
    EXPECT_EQ(DumpMeshState(object), before);
}

} // namespace
} // namespace vistrel::testing
