// The octree's build rules: when a node splits, where a face goes, the stop rule, the
// child order, empty octants and face slots, and the tree's life with the scene.

#include "raytrace/Octree.h"
#include "raytrace/RayQueries.h"
#include "raytrace/RayScene.h"

#include <gtest/gtest.h>

#include <set>

namespace vistrel {
namespace {

using testing::AddMesh;
using testing::RayTriangle;

// A small triangle around a point, in the plane z = p.z.
RayTriangle SmallTriangle(Vec3 p, float r = 0.1f) { return {p + Vec3{-r, -r, 0}, p + Vec3{r, -r, 0}, p + Vec3{0, r, 0}}; }

// A leaf's faces by their slots in the (single) object, in the leaf's order.
std::vector<int32_t> LeafSlots(const COctree& tree, const COctree::Node& node) {
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < node.itemCount; ++i) slots.push_back(tree.face(tree.itemsOf(node)[i]).face->index);
    return slots;
}

bool Exists(const COctree::Node& node) { return node.ref != COctree::kNoChild; }

int Depth(const COctree& tree, const COctree::Node& node) {
    int deepest = 0;
    if (node.leaf()) return 0;
    for (int k = 0; k < 8; ++k) {
        const COctree::Node child = tree.child(node, k);
        if (Exists(child)) deepest = std::max(deepest, 1 + Depth(tree, child));
    }
    return deepest;
}

template <class Visit>
void ForEachLeaf(const COctree& tree, const COctree::Node& node, Visit visit) {
    if (node.leaf()) {
        visit(node);
        return;
    }
    if (!Exists(node)) return;
    for (int k = 0; k < 8; ++k) ForEachLeaf(tree, tree.child(node, k), visit);
}

TEST(BuildOctree, FewFacesStayInTheRootLeafInOrderAndEmptySlotsAreSkipped) {
    for (int faces : {1, 5}) {
        Scene scene;
        std::vector<RayTriangle> triangles;
        for (int i = 0; i < faces; ++i) triangles.push_back(SmallTriangle({float(i), 0, 0}));
        MeshObject& object = AddMesh(scene, triangles, false, /*emptySlotEvery=*/2);
        ASSERT_TRUE(BuildOctree(scene, 5, 11));
        const COctree& tree = *OctreeOf(scene);
        ASSERT_EQ(tree.faceCount(), faces);
        EXPECT_EQ(tree.innerNodeCount(), 0);
        EXPECT_EQ(tree.leafCount(), 1);
        EXPECT_TRUE(tree.root().leaf());
        EXPECT_EQ(tree.root().itemCount, faces);
        for (int i = 0; i < faces; ++i) {
            EXPECT_EQ(tree.itemsOf(tree.root())[i], i);
            EXPECT_EQ(tree.face(i).owner, &object);
            EXPECT_EQ(tree.face(i).face->vertices[0]->position.x, float(i) - 0.1f);
        }
        // The root box is the union of the faces' boxes.
        EXPECT_FLOAT_EQ(tree.root().boxMin.x, -0.1f);
        EXPECT_FLOAT_EQ(tree.root().boxMax.x, faces - 1 + 0.1f);
        EXPECT_FLOAT_EQ(tree.root().boxMin.y, -0.1f);
        EXPECT_FLOAT_EQ(tree.root().boxMax.z, 0.0f);
    }
}

TEST(BuildOctree, NoFacesGiveAnInvertedEmptyRootThatEveryRayMisses) {
    Scene scene;
    AddMesh(scene, {}, false);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& tree = *OctreeOf(scene);
    EXPECT_EQ(tree.root().boxMin, (Vec3{1e20f, 1e20f, 1e20f}));
    EXPECT_EQ(tree.root().boxMax, (Vec3{-1e20f, -1e20f, -1e20f}));
    EXPECT_EQ(tree.root().itemCount, 0);
    EXPECT_FALSE(Exists(tree.root()));
    EXPECT_EQ(tree.innerNodeCount() + tree.leafCount(), 0);
    Vec3 hit{7, 7, 7};
    float distance = 7;
    for (const Vec3 direction : {Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{0.6f, 0.8f, 0}})
        EXPECT_EQ(FindFirstHit(tree, {0, 0, 5}, direction, BackFaces::Visible, hit, distance), kNoFace);
}

// Eight small faces, one near each corner of the box [-4, 4]^3 (in octant order of the
// child table), split once: each child holds the face of its own octant.
TEST(BuildOctree, ChildrenFollowTheOctantTableAndEmptyOctantsHaveNoChild) {
    const Vec3 octantCentre[8] = {{-3, -3, -3}, {3, -3, -3}, {-3, 3, -3}, {3, 3, -3},
                                  {3, 3, 3},    {-3, -3, 3}, {3, -3, 3},  {-3, 3, 3}};
    Scene scene;
    std::vector<RayTriangle> triangles;
    for (int k = 0; k < 8; ++k)
        if (k != 6) triangles.push_back(SmallTriangle(octantCentre[k])); // octant 6 stays empty
    triangles.push_back({{-4, -4, -4}, {-4, -4, -4}, {4, 4, 4}}); // a sliver spanning the whole box
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& tree = *OctreeOf(scene);
    const COctree::Node root = tree.root();
    EXPECT_EQ(root.itemCount, 0);
    const int32_t sliver = 7;
    for (int k = 0; k < 8; ++k) {
        const COctree::Node node = tree.child(root, k);
        ASSERT_TRUE(node.leaf()) << k;
        if (k == 6) {
            // The sliver's box covers octant 6 too: a face's box, not the face, decides.
            EXPECT_EQ(LeafSlots(tree, node), (std::vector<int32_t>{sliver}));
            continue;
        }
        const int32_t own = k < 6 ? k : k - 1;
        EXPECT_EQ(LeafSlots(tree, node), (std::vector<int32_t>{own, sliver})) << k;
        // The child's box is its octant of [-4, 4]^3.
        const Vec3 c = octantCentre[k];
        EXPECT_EQ(node.boxMin, (Vec3{c.x > 0 ? 0.0f : -4.0f, c.y > 0 ? 0.0f : -4.0f, c.z > 0 ? 0.0f : -4.0f})) << k;
        EXPECT_EQ(node.boxMax, (Vec3{c.x > 0 ? 4.0f : 0.0f, c.y > 0 ? 4.0f : 0.0f, c.z > 0 ? 4.0f : 0.0f})) << k;
    }
}

TEST(BuildOctree, EmptyOctantsGetNoChild) {
    Scene scene;
    std::vector<RayTriangle> triangles;
    for (int i = 0; i < 6; ++i) triangles.push_back(SmallTriangle({-3.0f + 0.2f * i, -3, -3}));
    triangles.push_back(SmallTriangle({3, 3, 3}));
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& tree = *OctreeOf(scene);
    std::set<int> present;
    for (int k = 0; k < 8; ++k)
        if (Exists(tree.child(tree.root(), k))) present.insert(k);
    EXPECT_EQ(present, (std::set<int>{0, 4}));
}

TEST(BuildOctree, AFaceInASplittingPlaneIsListedOnBothSides) {
    Scene scene;
    std::vector<RayTriangle> triangles;
    for (int i = 0; i < 6; ++i) triangles.push_back(SmallTriangle({-3.0f + 0.1f * i, -3, -3}));
    triangles.push_back(SmallTriangle({3, 3, 3}));
    // An axis-aligned quad in the plane x = 0, the root's centre on x (the box runs -3.1 .. 3.1).
    const auto plane = testing::Quad({0, -3, -3}, {0, 1, 0}, {0, 0, 1});
    triangles.insert(triangles.end(), plane.begin(), plane.end());
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& tree = *OctreeOf(scene);
    ASSERT_FLOAT_EQ((tree.root().boxMin.x + tree.root().boxMax.x) / 2, 0.0f);
    int leavesWithQuad = 0;
    std::set<float> sides;
    ForEachLeaf(tree, tree.root(), [&](const COctree::Node& node) {
        for (int32_t slot : LeafSlots(tree, node))
            if (slot == 7) {
                ++leavesWithQuad;
                sides.insert(node.boxMin.x >= 0 ? 1.0f : -1.0f);
            }
    });
    EXPECT_GE(leavesWithQuad, 2);
    EXPECT_EQ(sides.size(), 2u);
}

TEST(BuildOctree, FacesOverlappingEveryOctantStopTheSplitAfterOneLevel) {
    Scene scene;
    std::vector<RayTriangle> triangles;
    // Eight huge triangles, each spanning the whole box, and four small ones.
    for (int i = 0; i < 8; ++i) triangles.push_back({{-10, -10, -10}, {10, -10, 10 - float(i)}, {-10, 10, 10}});
    for (int i = 0; i < 4; ++i) triangles.push_back(SmallTriangle({-9.0f + i, -9, -9}));
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& tree = *OctreeOf(scene);
    EXPECT_EQ(Depth(tree, tree.root()), 1);
    int largestLeaf = 0;
    for (int k = 0; k < 8; ++k) {
        const COctree::Node child = tree.child(tree.root(), k);
        ASSERT_TRUE(child.leaf());
        largestLeaf = std::max(largestLeaf, child.itemCount);
    }
    EXPECT_GT(largestLeaf, 5) << "the children stay leaves however many faces they hold";
}

TEST(BuildOctree, TheDepthBudgetBoundsTheTree) {
    // Faces packed ever closer towards one corner keep a branch splitting.
    Scene scene;
    std::vector<RayTriangle> triangles;
    triangles.push_back(SmallTriangle({100, 100, 100}, 0.01f));
    for (int i = 0; i < 60; ++i) {
        const float p = 1e-6f * float(i % 7);
        triangles.push_back(SmallTriangle({p, p * 2, p * 3}, 1e-7f));
    }
    AddMesh(scene, triangles);
    for (int maxDepth : {0, 1, 3, 11}) {
        ASSERT_TRUE(BuildOctree(scene, 5, maxDepth));
        EXPECT_EQ(Depth(*OctreeOf(scene), OctreeOf(scene)->root()), maxDepth) << maxDepth;
    }
}

TEST(BuildOctree, TheSceneOwnsTheTreeAndClearingTheSceneFreesIt) {
    Scene scene;
    AddMesh(scene, {SmallTriangle({0, 0, 0})});
    EXPECT_EQ(OctreeOf(scene), nullptr);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    EXPECT_NE(OctreeOf(scene), nullptr);
    ClearScene(scene);
    EXPECT_EQ(OctreeOf(scene), nullptr);
}

// A build that runs out of memory part way (here: meets its memory limit) stores no
// tree, not even the one built before it, and the next build with memory builds it whole.
TEST(BuildOctree, RunningOutOfMemoryLeavesNoTreeAndALaterBuildSucceeds) {
    Scene scene;
    std::vector<RayTriangle> triangles;
    for (int i = 0; i < 400; ++i) triangles.push_back(SmallTriangle({0.37f * (i % 20), 0.41f * float(i / 20), 0.1f * (i % 7)}));
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    const COctree& whole = *OctreeOf(scene);
    const size_t needed = whole.memoryBytes();
    const int32_t inner = whole.innerNodeCount(), leaves = whole.leafCount();
    ASSERT_GT(inner, 8) << "the tree splits many times, so a limit can stop it part way";
    // Nothing at all; enough for the faces but not the split; one byte short of the tree.
    for (size_t limit : {size_t{0}, size_t{20'000}, needed / 2, needed - 1}) {
        EXPECT_FALSE(BuildOctree(scene, 5, 11, limit)) << limit;
        EXPECT_EQ(OctreeOf(scene), nullptr) << limit;
    }
    ASSERT_TRUE(BuildOctree(scene, 5, 11));
    EXPECT_EQ(OctreeOf(scene)->innerNodeCount(), inner);
    EXPECT_EQ(OctreeOf(scene)->leafCount(), leaves);
    Vec3 hit;
    float distance;
    EXPECT_NE(FindFirstHit(*OctreeOf(scene), {0.37f * 5, 0.41f * 3, 5}, {0, 0, -1}, BackFaces::Visible, hit, distance), kNoFace);
}

TEST(Face, BoundsAndCentroidOfItsCorners) {
    Scene scene;
    AddMesh(scene, {{{1, 5, -2}, {3, -1, 0}, {-4, 2, 8}}});
    const Face& face = *scene.objects[0]->faces[0];
    const BoundingBox box = GetBounds(face);
    EXPECT_EQ(box.min, (Vec3{-4, -1, -2}));
    EXPECT_EQ(box.max, (Vec3{3, 5, 8}));
    EXPECT_EQ(GetCentroid(face), (Vec3{0, 2, 2}));
}

} // namespace
} // namespace vistrel
