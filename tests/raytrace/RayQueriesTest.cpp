// The ray queries: the slab test's cases, the search's tie rules and margins, and the
// fast search against a literal, one-box-at-a-time reading of the same rules.

#include "raytrace/FaceIntersection.h"
#include "raytrace/RayQueries.h"
#include "raytrace/RenderImage.h"
#include "raytrace/LiteralSearch.h"
#include "raytrace/RayScene.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace vistrel {
namespace {

using testing::AddMesh;
using testing::LiteralSearch;
using testing::LookAt;
using testing::Quad;
using testing::RayTriangle;

TEST(BoxExitDistance, Cases) {
    const Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
    struct Case {
        const char* what;
        Vec3 origin, direction;
        float exit;
    } cases[] = {
        {"in front, straight through", {0, 0, 5}, {0, 0, -1}, 6.0f},
        {"origin inside: the exit ahead", {0, 0, 0.5f}, {0, 0, -1}, 1.5f},
        {"behind the origin", {0, 0, -5}, {0, 0, -1}, -1.0f},
        {"exit just behind, within 0.001", {0, 0, -1.0005f}, {0, 0, -1}, -0.0005f},
        {"exit behind by more than 0.001", {0, 0, -1.002f}, {0, 0, -1}, -1.0f},
        {"beside the box", {3, 0, 5}, {0, 0, -1}, -1.0f},
        {"parallel, inside the slab", {0.5f, 0, 5}, {0, 0, -1}, 6.0f},
        {"parallel, on the slab's boundary", {1, 0, 5}, {0, 0, -1}, 6.0f},
        {"diagonal miss", {0, 0, 5}, {0.8f, 0, -0.6f}, -1.0f},
        {"below 1e-10 on every axis, inside", {0, 0, 0}, {1e-11f, 0, 0}, 1e20f},
        {"below 1e-10 on every axis, outside", {2, 0, 0}, {1e-11f, 0, 0}, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BoxExitDistance(lo, hi, c.origin, c.direction), c.exit, 1e-6f) << c.what;
}

// The octant test gives each octant exactly what the one-box test gives.
TEST(OctantExitDistances, EqualTheOneBoxTestBitForBit) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-4, 4);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int trial = 0; trial < 20000; ++trial) {
        Vec3 a{coordinate(random), coordinate(random), coordinate(random)};
        Vec3 b{coordinate(random), coordinate(random), coordinate(random)};
        if (pick(random) == 0) b.y = a.y; // flat boxes; random ones are inverted on some axes too
        Vec3 origin{coordinate(random), coordinate(random), coordinate(random)};
        Vec3 direction{coordinate(random), coordinate(random), coordinate(random)};
        if (pick(random) == 0) direction.x = 0;
        if (pick(random) == 0) direction.y = 5e-11f;
        if (pick(random) == 0) origin.z = BoxCentre(a, b).z;
        Normalize(direction);
        alignas(16) float exits[8];
        OctantExitDistances(a, b, origin, direction, exits);
        const Vec3 centre = BoxCentre(a, b);
        for (int k = 0; k < 8; ++k) {
            const Octant o = kOctants[k];
            const Vec3 lo{o.highX ? centre.x : a.x, o.highY ? centre.y : a.y, o.highZ ? centre.z : a.z};
            const Vec3 hi{o.highX ? b.x : centre.x, o.highY ? b.y : centre.y, o.highZ ? b.z : centre.z};
            const float expected = BoxExitDistance(lo, hi, origin, direction);
            ASSERT_EQ(std::bit_cast<uint32_t>(exits[k]), std::bit_cast<uint32_t>(expected)) << trial << " " << k;
        }
    }
}

// One face at a given height under a ray pointing down from z = 0.
struct OneFaceAt {
    Scene scene;
    explicit OneFaceAt(float z) {
        AddMesh(scene, {{{-1, -1, z}, {1, -1, z}, {0, 1, z}}});
        BuildOctree(scene, 5, 11);
    }
    int32_t Query(Vec3& hit, float& distance) const {
        return FindFirstHit(*OctreeOf(scene), {0, 0, 0}, {0, 0, -1}, BackFaces::Visible, hit, distance);
    }
};

TEST(FindFirstHit, HitsAtOrWithinOneHundredthAreIgnored) {
    struct Case {
        float depth;
        bool hit;
    } cases[] = {{0.0f, false}, {0.005f, false}, {0.01f, false}, {0.0101f, true}, {0.5f, true}, {-0.5f, false}};
    for (const Case& c : cases) {
        OneFaceAt scene(-c.depth);
        Vec3 hit;
        float distance = -7;
        EXPECT_EQ(scene.Query(hit, distance) != kNoFace, c.hit) << c.depth;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, c.depth);
        }
    }
}

TEST(FindFirstHit, ARayMissingTheRootBoxWritesNothingAndAnEmptyLeafWrites1e20) {
    OneFaceAt scene(-2);
    const COctree& tree = *OctreeOf(scene.scene);
    Vec3 hit{7, 7, 7};
    float distance = 7;
    EXPECT_EQ(FindFirstHit(tree, {5, 5, 0}, {0, 0, -1}, BackFaces::Visible, hit, distance), kNoFace);
    EXPECT_EQ(distance, 7.0f);
    EXPECT_EQ(hit, (Vec3{7, 7, 7}));
    // The root is a leaf: a ray through its box that meets no face leaves 1e20.
    EXPECT_EQ(FindFirstHit(tree, {0.9f, 0.9f, 0}, {0, 0, -1}, BackFaces::Visible, hit, distance), kNoFace);
    EXPECT_EQ(distance, 1e20f);
    // Parallel to the face's plane, inside its (flat) box: nothing.
    EXPECT_EQ(FindFirstHit(tree, {-3, 0, -2}, {1, 0, 0}, BackFaces::Visible, hit, distance), kNoFace);
}

TEST(FindFirstHit, CulledBackFacesAreInvisibleToEveryRay) {
    OneFaceAt scene(-2); // normal +Z: seen from above, its front
    const COctree& tree = *OctreeOf(scene.scene);
    Vec3 hit;
    float distance;
    EXPECT_NE(FindFirstHit(tree, {0, 0, 0}, {0, 0, -1}, BackFaces::Culled, hit, distance), kNoFace);
    EXPECT_EQ(FindFirstHit(tree, {0, 0, -4}, {0, 0, 1}, BackFaces::Culled, hit, distance), kNoFace);
    EXPECT_NE(FindFirstHit(tree, {0, 0, -4}, {0, 0, 1}, BackFaces::Visible, hit, distance), kNoFace);
}

TEST(FindFirstHit, OfTwoFacesAtOneDistanceInALeafTheFirstListedWins) {
    Scene scene;
    AddMesh(scene, {{{-1, -1, -2}, {1, -1, -2}, {0, 1, -2}}, {{-2, -2, -2}, {2, -2, -2}, {0, 2, -2}}});
    BuildOctree(scene, 5, 11);
    Vec3 hit;
    float distance;
    const COctree& tree = *OctreeOf(scene);
    EXPECT_EQ(tree.face(FindFirstHit(tree, {0, 0, 0}, {0, 0, -1}, BackFaces::Visible, hit, distance)).face->index, 0);
}

// Children 0 and 1 split the box at x = 0; a ray running down that plane leaves both at
// the same distance. Face B (listed first) lies in child 1 only, face A in both, both
// in one plane: child 0, the lower index, is searched first and gives A.
TEST(FindFirstHit, OfTwoChildrenWithOneExitTheLowerIndexIsSearchedFirst) {
    Scene scene;
    std::vector<RayTriangle> triangles;
    triangles.push_back({{0, -1, -2}, {2, -1, -2}, {0, 1, -2}});       // B: x 0 .. 2
    triangles.push_back({{-1, -1, -2}, {1, -1, -2}, {-1, 1, -2}});     // A: x -1 .. 1
    for (int i = 0; i < 5; ++i) {                                      // padding, to force a split
        const float x = i % 2 == 0 ? -3.5f : 3.5f;
        triangles.push_back({{x, 3, -3.0f + i}, {x + 0.1f, 3, -3.0f + i}, {x, 3.1f, -3.0f + i}});
    }
    triangles.push_back({{-4, -4, -4}, {-3.9f, -4, -4}, {-4, -3.9f, -4}});
    triangles.push_back({{4, 4, 4}, {3.9f, 4, 4}, {4, 3.9f, 4}});
    AddMesh(scene, triangles);
    BuildOctree(scene, 5, 11);
    const COctree& tree = *OctreeOf(scene);
    ASSERT_FLOAT_EQ((tree.root().boxMin.x + tree.root().boxMax.x) / 2, 0.0f);
    ASSERT_NE(tree.child(tree.root(), 0).ref, COctree::kNoChild);
    ASSERT_NE(tree.child(tree.root(), 1).ref, COctree::kNoChild);
    Vec3 hit;
    float distance;
    const int32_t found = FindFirstHit(tree, {0, -0.5f, 0}, {0, 0, -1}, BackFaces::Visible, hit, distance);
    ASSERT_NE(found, kNoFace);
    EXPECT_EQ(tree.face(found).face->index, 1) << "A, from child 0";
    EXPECT_FLOAT_EQ(distance, 2.0f);
}

TEST(FindFirstHit, AFaceListedInSeveralLeavesIsFoundWhereItsHitLies) {
    // A long face crossing the box, seen from inside the box along x: the leaf first
    // searched holds the face, but the hit lies beyond that leaf.
    Scene scene;
    std::vector<RayTriangle> triangles;
    triangles.push_back({{-4, -1, -4}, {4, -1, 4}, {4, 1, 4}}); // the slope x = z
    for (int i = 0; i < 6; ++i) triangles.push_back({{-4.0f + i, 3, 3}, {-3.9f + i, 3, 3}, {-4.0f + i, 3.1f, 3}});
    triangles.push_back({{-4, -4, -4}, {-3.9f, -4, -4}, {-4, -3.9f, -4}});
    AddMesh(scene, triangles);
    BuildOctree(scene, 5, 11);
    Vec3 hit;
    float distance;
    const COctree& tree = *OctreeOf(scene);
    const int32_t found = FindFirstHit(tree, {-3, 0.5f, 2}, {1, 0, 0}, BackFaces::Visible, hit, distance);
    ASSERT_NE(found, kNoFace);
    EXPECT_EQ(tree.face(found).face->index, 0);
    EXPECT_NEAR(distance, 5.0f, 1e-5f);
    EXPECT_NEAR(hit.x, 2.0f, 1e-5f);
}

// Whether the fast search names the literal traversal's face, at the same distance and
// point to the bit; counts the hits.
void ExpectLiteralAnswer(const COctree& tree, Vec3 origin, Vec3 direction, int& hits) {
    Vec3 fastHit, referenceHit;
    float fastDistance = -7, referenceDistance = -7;
    const int32_t fast = FindFirstHit(tree, origin, direction, BackFaces::Visible, fastHit, fastDistance);
    int32_t reference = kNoFace;
    if (BoxExitDistance(tree.root().boxMin, tree.root().boxMax, origin, direction) != -1.0f)
        reference = LiteralSearch(tree, tree.root(), origin, direction, referenceHit, referenceDistance);
    ASSERT_EQ(fast, reference);
    if (fast == kNoFace) return;
    ++hits;
    ASSERT_EQ(std::bit_cast<uint32_t>(fastDistance), std::bit_cast<uint32_t>(referenceDistance));
    ASSERT_EQ(fastHit, referenceHit);
}

TEST(FindFirstHit, GivesTheFaceAndDistanceOfTheLiteralTraversal) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-5, 5);
    std::uniform_real_distribution<float> offset(-0.6f, 0.6f);
    Scene scene;
    std::vector<RayTriangle> triangles;
    for (int i = 0; i < 3000; ++i) {
        const Vec3 p{coordinate(random), coordinate(random), coordinate(random)};
        triangles.push_back({p, p + Vec3{offset(random), offset(random), offset(random)},
                             p + Vec3{offset(random), offset(random), offset(random)}});
    }
    const auto wall = Quad({-5, 5, -5}, {10, 0, 0}, {0, 0, 10}); // shared edges and big faces too
    triangles.insert(triangles.end(), wall.begin(), wall.end());
    AddMesh(scene, triangles);
    BuildOctree(scene, 5, 11);
    const COctree& tree = *OctreeOf(scene);
    int hits = 0;
    for (int ray = 0; ray < 20000; ++ray) {
        const Vec3 origin{coordinate(random) * 1.5f, coordinate(random) * 1.5f, coordinate(random) * 1.5f};
        Vec3 direction{coordinate(random), coordinate(random), coordinate(random)};
        if (ray % 10 == 0) direction.z = 0; // rays parallel to the split planes
        Normalize(direction);
        ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, origin, direction, hits)) << ray;
    }
    EXPECT_GT(hits, 5000);
}

// A finely cut rolling height field seen at a low angle: the tree reaches its full depth
// and lists every face in many leaves, so hits beyond a child's exit are turned down and
// found again, and rays cross shared edges and corners all the time.
TEST(FindFirstHit, GivesTheLiteralAnswerOnAHeightFieldsPrimaryAndShadowRays) {
    constexpr int kCells = 120;
    auto height = [](float x, float y) { return 0.4f * std::sin(3 * x) * std::cos(2 * y); };
    auto corner = [&](int i, int j) {
        const float x = -4 + 8.0f * static_cast<float>(i) / kCells, y = -4 + 8.0f * static_cast<float>(j) / kCells;
        return Vec3{x, y, height(x, y)};
    };
    std::vector<RayTriangle> triangles;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            triangles.push_back({corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)});
            triangles.push_back({corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)});
        }
    Scene scene;
    AddMesh(scene, triangles);
    LookAt(scene.view, {-6, -5, 2.5f}, {0, 0, 0});
    BuildOctree(scene, 5, 11);
    const COctree& tree = *OctreeOf(scene);
    constexpr int kWidth = 160, kHeight = 120;
    int hits = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Vec3 direction = PrimaryRayDirection(scene.view, kWidth, kHeight, x + 0.5, y + 0.5);
            ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, scene.view.eye, direction, hits)) << x << ", " << y;
        }
    EXPECT_GT(hits, kWidth * kHeight / 3);
    // Shadow rays: from a light above towards points of the surface.
    const Vec3 light{1, 2, 3};
    for (int j = 0; j < kCells; j += 3)
        for (int i = 0; i < kCells; i += 3) {
            Vec3 direction = corner(i, j) + Vec3{0.013f, 0.021f, 0} - light;
            Normalize(direction);
            ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, light, direction, hits)) << i << ", " << j;
        }
}

// Rays between lattice points of a scene whose boxes split at whole and half units:
// rays along and across the octants' planes, through their edges and corners, from
// origins on the planes and inside the boxes, and with components too small to count
// (parallel to a plane by the rules) or zero. These are the rays on which two of a
// node's planes meet the ray at one distance, where the order of the children is
// decided by the tie rules.
TEST(FindFirstHit, GivesTheLiteralAnswerOnRaysThroughTheOctantsEdgesAndCorners) {
    std::vector<RayTriangle> triangles;
    for (int i = -3; i <= 3; i += 2) { // quads in planes between the split planes and on them
        const float at = static_cast<float>(i);
        for (const auto& quad : {Quad({at, -4, -4}, {0, 4, 0}, {0, 0, 4}), Quad({-4, at, 0}, {4, 0, 0}, {0, 0, 4}),
                                 Quad({0, 0, at}, {4, 0, 0}, {0, 4, 0}), Quad({0, -4, at * 0.5f}, {2, 0, 0}, {0, 2, 0})})
            triangles.insert(triangles.end(), quad.begin(), quad.end());
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<int> eighth(-32, 28);
    for (int i = 0; i < 400; ++i) { // small faces with corners on a grid of eighths
        const Vec3 p{eighth(random) / 8.0f, eighth(random) / 8.0f, eighth(random) / 8.0f};
        triangles.push_back({p, p + Vec3{0.25f, 0, 0.125f}, p + Vec3{0, 0.25f, 0.25f}});
    }
    triangles.push_back({{-4, -4, -4}, {-3.9f, -4, -4}, {-4, -3.9f, -4}}); // the root box: -4 .. 4
    triangles.push_back({{4, 4, 4}, {3.9f, 4, 4}, {4, 3.9f, 4}});
    Scene scene;
    AddMesh(scene, triangles);
    BuildOctree(scene, 5, 11);
    const COctree& tree = *OctreeOf(scene);
    ASSERT_EQ(tree.rootMin(), (Vec3{-4, -4, -4}));
    ASSERT_EQ(tree.rootMax(), (Vec3{4, 4, 4}));
    const float components[] = {-2, -1, -1e-11f, -0.0f, 0, 1e-11f, 1, 2};
    int hits = 0, rays = 0;
    const float places[] = {-6, -2, -1, 0, 0.5f, 3}; // outside, on split planes, inside a box
    for (float x : places)
        for (float y : places)
            for (float z : places)
                for (float dx : components)
                    for (float dy : components)
                        for (float dz : components) {
                            Vec3 direction{dx, dy, dz};
                            if (Length(direction) < 0.5f) continue;
                            if ((rays++ & 1) != 0) Normalize(direction); // both as they are and unit length
                            const Vec3 origin{x, y, z};
                            ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, origin, direction, hits))
                                << origin.x << " " << origin.y << " " << origin.z << " towards " << dx << " " << dy
                                << " " << dz;
                        }
    EXPECT_GT(hits, rays / 5);
    // Origins and directions at infinity, NaN or far beyond the scene.
    const float extremes[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1e30f, -3e38f};
    for (float extreme : extremes)
        for (int axis = 0; axis < 3; ++axis)
            for (float dx : components)
                for (float dz : components) {
                    Vec3 origin{0.5f, -1, 0}, direction{dx, 1, dz};
                    (axis == 0 ? origin.x : axis == 1 ? origin.y : origin.z) = extreme;
                    ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, origin, direction, hits)) << extreme << " " << axis;
                    (axis == 0 ? direction.x : axis == 1 ? direction.y : direction.z) = extreme;
                    ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, {0.5f, -1, 0}, direction, hits))
                        << extreme << " " << axis;
                }
}

// Faces out near the largest floats, where the centre of a box can overflow: the search
// still gives the literal traversal's answers.
TEST(FindFirstHit, GivesTheLiteralAnswerWhereBoxCentresOverflow) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<RayTriangle> triangles;
    for (int i = 0; i < 600; ++i) {
        // Half of them between 2e38 and 3.2e38 on x, where two box corners add up past
        // the largest float; the others small, around the origin.
        const bool far = i % 2 == 0;
        const float size = far ? 3e36f : 1.0f;
        const Vec3 p = far ? Vec3{2.6e38f + 0.6e38f * unit(random), 3e37f * unit(random), 3e37f * unit(random)}
                           : Vec3{5 * unit(random), 5 * unit(random), 5 * unit(random)};
        triangles.push_back({p, p + Vec3{0.1f * size * unit(random), size, 0.1f * size * unit(random)},
                             p + Vec3{0.1f * size * unit(random), 0.1f * size * unit(random), size}});
    }
    Scene scene;
    MeshObject& mesh = AddMesh(scene, triangles);
    for (int32_t slot = 0; slot < mesh.faceSlots(); ++slot) { // normals from edges scaled down: no overflow
        Face& face = *mesh.faceAt(slot);
        const float scale = face.vertices[0]->position.x > 1e30f ? 1e36f : 1.0f;
        const Vec3 a = face.vertices[0]->position / scale;
        Vec3 normal = Cross(face.vertices[1]->position / scale - a, face.vertices[2]->position / scale - a);
        ASSERT_TRUE(Normalize(normal));
        face.normal = normal;
    }
    BuildOctree(scene, 5, 11);
    const COctree& tree = *OctreeOf(scene);
    ASSERT_GT(tree.rootMax().x, 3e38f);
    int hits = 0;
    for (int ray = 0; ray < 4000; ++ray) {
        const bool fromFar = ray % 4 == 0;
        const Vec3 origin = fromFar ? Vec3{3e38f, 8 * unit(random), 8 * unit(random)}
                                    : Vec3{8 * unit(random), 8 * unit(random), 8 * unit(random)};
        Vec3 direction = fromFar ? Vec3{-1, 1e-38f * unit(random), 1e-38f * unit(random)}
                                 : Vec3{unit(random), unit(random), unit(random)};
        Normalize(direction);
        ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, origin, direction, hits)) << ray;
    }
    EXPECT_GT(hits, 100);
}

// A cluster of tiny faces far from the rest splits level after level until its faces
// part: a tree deeper than the driver's, searched the same way.
TEST(FindFirstHit, GivesTheLiteralAnswerInATreeThirtyLevelsDeep) {
    std::vector<RayTriangle> triangles;
    const float size = 1e-7f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{0.001f + size * 3 * static_cast<float>(i % 2), 0.001f + size * 3 * static_cast<float>(i / 2 % 2),
                     0.001f + size * 3 * static_cast<float>(i / 4)};
        triangles.push_back({p, p + Vec3{size, 0, 0}, p + Vec3{0, size, 0}});
    }
    triangles.push_back({{-1000, -1000, -1000}, {-999, -1000, -1000}, {-1000, -999, -1000}});
    Scene scene;
    AddMesh(scene, triangles);
    ASSERT_TRUE(BuildOctree(scene, 5, 40));
    const COctree& tree = *OctreeOf(scene);
    ASSERT_GT(tree.innerDepth(), 24);
    int hits = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 40; ++j) {
            // Rays from below up through the cluster, across and between its faces.
            const float step = size * 0.1f * static_cast<float>(j);
            const Vec3 origin{0.001f + size * 3 * static_cast<float>(i % 2) + step,
                              0.001f + size * 3 * static_cast<float>(i / 2 % 2) + 0.3f * size, -0.5f};
            ASSERT_NO_FATAL_FAILURE(ExpectLiteralAnswer(tree, origin, {0, 0, 1}, hits)) << i << ", " << j;
        }
    EXPECT_GT(hits, 20);
}

} // namespace
} // namespace vistrel
