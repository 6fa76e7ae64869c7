// Where the builder puts the base mesh's vertices, and the pieces that decide it: the
// quadric's minimizer the planning run aims at, the order of a cluster's last merges,
// and the queue the collapses come from.

#include "ProceduralMeshes.h"
#include "authoring/MergeOrderSearch.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "authoring/Quadric.h"
#include "authoring/RadixQueue.h"
#include "refine/Refinement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace vistrel::testing {
namespace {

Quadric PlaneThrough(Vec3 normal, Vec3 point, double weight = 1.0) {
    const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y + double(normal.z) * normal.z);
    const double nx = normal.x / length, ny = normal.y / length, nz = normal.z / length;
    return Quadric::FromPlane(nx, ny, nz, -(nx * point.x + ny * point.y + nz * point.z), weight);
}

TEST(QuadricMinimizer, IsTheMeetingPointOfThePlanesOrNoneWhenTheyDoNotPinOneDown) {
    const Vec3 p{1, -2, 0.5f};
    struct Case {
        const char* what;
        Quadric quadric;
        bool pinned;
    };
    const Case cases[] = {
        {"three orthogonal planes", PlaneThrough({1, 0, 0}, p) + PlaneThrough({0, 1, 0}, p) + PlaneThrough({0, 0, 1}, p), true},
        {"three slanted planes, weighted", PlaneThrough({1, 1, 0}, p, 3) + PlaneThrough({0, 1, 1}, p, 0.5) + PlaneThrough({1, 0, 2}, p, 7), true},
        {"two planes: a line", PlaneThrough({1, 0, 0}, p) + PlaneThrough({0, 1, 0}, p), false},
        {"one plane twice", PlaneThrough({0, 0, 1}, p) + PlaneThrough({0, 0, 1}, {3, 4, 0.5f}), false},
        {"no planes", Quadric{}, false},
    };
    for (const Case& c : cases) {
        Vec3 found{9, 9, 9};
        ASSERT_EQ(c.quadric.Minimizer(found), c.pinned) << c.what;
        if (!c.pinned) {
            EXPECT_EQ(found.x, 9.0f) << c.what << ": left as it was";
            continue;
        }
        EXPECT_NEAR(found.x, p.x, 1e-5) << c.what;
        EXPECT_NEAR(found.y, p.y, 1e-5) << c.what;
        EXPECT_NEAR(found.z, p.z, 1e-5) << c.what;
        EXPECT_LT(c.quadric.Error(found), 1e-9) << c.what;
    }
}

// Stored in float about its own vertex, a quadric keeps errors far smaller than its
// coordinates: patches 1000 units from the origin, judged micrometres off their planes,
// where float in absolute coordinates would lose the error to cancellation. The
// expected errors are the weighted squared distances to the planes, summed directly.
TEST(LocalQuadric, KeepsSmallErrorsFarFromTheOriginAndSumsAsInDouble) {
    struct Plane {
        Vec3 normal, point;
        double weight;
    };
    const Vec3 a{1000.0f, 2000.0f, -500.0f}, b{1000.01f, 2000.0f, -500.0f}, merged{1000.005f, 2000.001f, -500.0f};
    const std::vector<Plane> planesA = {{{0, 0, 1}, a, 0.5}, {{0.1f, 0, 1}, a, 0.25}};
    const std::vector<Plane> planesB = {{{0, 0.2f, 1}, b, 2}, {{0, 0, 1}, b, 1}};
    const auto quadricOf = [](const std::vector<Plane>& planes) {
        Quadric q;
        for (const Plane& plane : planes) q += PlaneThrough(plane.normal, plane.point, plane.weight);
        return q;
    };
    const auto distances = [](const std::vector<Plane>& planes, Vec3 p) {
        double sum = 0;
        for (const Plane& plane : planes) {
            const Vec3 n = plane.normal;
            const double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
            const double d = ((double(p.x) - plane.point.x) * n.x + (double(p.y) - plane.point.y) * n.y +
                              (double(p.z) - plane.point.z) * n.z) / length;
            sum += plane.weight * d * d;
        }
        return sum;
    };
    const LocalQuadric localA = LocalQuadric::About(quadricOf(planesA), a);
    const LocalQuadric localB = LocalQuadric::About(quadricOf(planesB), b);
    const LocalQuadric sum = LocalQuadric::Sum(localA, a, localB, b, merged);
    const Vec3 offA{a.x, a.y, a.z + 1e-3f}; // 1 mm above a: float's step at 500 is 30 um
    const auto both = [&](Vec3 p) { return distances(planesA, p) + distances(planesB, p); };
    struct Case {
        const char* what;
        double expected, found;
    };
    const Case cases[] = {
        {"at its own vertex", 0.0, localA.Error(a, a)},
        {"just off its vertex", distances(planesA, offA), localA.Error(a, offA)},
        {"at a neighbour", distances(planesA, b), localA.Error(a, b)},
        {"the sum at its new origin", both(merged), sum.Error(merged, merged)},
        {"the sum elsewhere", both(offA), sum.Error(merged, offA)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.found, c.expected, 1e-5 * c.expected + 1e-18) << c.what;
}

// Four vertices on a path a - b - c - d at x = 0, 1, 2, 3, judged by the squared distance
// to a point on the line. Only the three edges can come first, and the best order merges
// away from the point so that the vertex there keeps half the weight: from (a, b),
// (((a + b) / 2 + c) / 2 + d) / 2 = 2.125, where merging the pairs first would give 1.5.
TEST(MergeOrderSearch, RanksTheFirstMergesByWhereTheirBestOrderEnds) {
    struct Case {
        float point;
        int first, second; // the best first merge
        double finalError;
    };
    const Case cases[] = {
        {3.0f, 0, 1, (3.0 - 2.125) * (3.0 - 2.125)},
        {0.0f, 2, 3, 0.875 * 0.875},
    };
    std::vector<ClusterVertex> path;
    for (int k = 0; k < 4; ++k) {
        const uint32_t left = k > 0 ? 1u << (k - 1) : 0, right = k < 3 ? 1u << (k + 1) : 0;
        path.push_back({Vec3{float(k), 0, 0}, left | right});
    }
    for (const Case& c : cases) {
        const Vec3 point{c.point, 0, 0};
        const Quadric distance = PlaneThrough({1, 0, 0}, point) + PlaneThrough({0, 1, 0}, point) + PlaneThrough({0, 0, 1}, point);
        std::vector<FirstMerge> ranked;
        RankFirstMerges(path, distance, ranked);
        ASSERT_EQ(ranked.size(), 3u) << "point " << c.point;
        EXPECT_EQ(ranked[0].first, c.first) << "point " << c.point;
        EXPECT_EQ(ranked[0].second, c.second) << "point " << c.point;
        EXPECT_NEAR(ranked[0].finalError, c.finalError, 1e-9) << "point " << c.point;
        for (size_t k = 0; k < ranked.size(); ++k) {
            EXPECT_EQ(ranked[k].second, ranked[k].first + 1) << "only edges merge; point " << c.point;
            if (k > 0) {
                EXPECT_LE(ranked[k - 1].finalError, ranked[k].finalError);
            }
        }
    }
}

struct IdentityKey {
    uint32_t operator()(uint32_t key) const { return key; }
};

// Pushes and pops interleaved as the collapse queues do (pushed keys at or above the last
// one taken out come out in order; one below it comes out next), then stale entries
// dropped, then the rest drained: against a sorted reference.
TEST(RadixQueue, TakesOutTheSmallestKeyAcrossPushesPopsAndRemovals) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> key(0, 1u << 30);
    std::vector<uint32_t> start;
    for (int i = 0; i < 300; ++i) start.push_back(key(random));
    RadixQueue<uint32_t, IdentityKey> queue;
    queue.assign(start);
    std::multiset<uint32_t> reference(start.begin(), start.end());
    uint32_t last = 0;
    for (int i = 0; i < 900; ++i) {
        if (i % 3 != 2) {
            // Mostly above the last key out, sometimes below it.
            const uint32_t k = i % 7 == 0 ? last / 2 : last + key(random) / 4096;
            queue.push(k);
            reference.insert(std::max(k, last));
        } else {
            const uint32_t taken = std::max(queue.pop(), last);
            ASSERT_EQ(taken, *reference.begin()) << "pop " << i;
            reference.erase(reference.begin());
            last = taken;
        }
    }
    queue.RemoveIf([](uint32_t k) { return k % 2 == 1; });
    std::erase_if(reference, [](uint32_t k) { return k % 2 == 1; });
    ASSERT_EQ(queue.size(), reference.size());
    for (const uint32_t expected : reference) EXPECT_EQ(std::max(queue.pop(), last), expected);
    EXPECT_TRUE(queue.empty());
}

struct NumberedKey {
    uint32_t operator()(const std::pair<uint32_t, int>& entry) const { return entry.first; }
};

// Entries queued in parts come out in the order they do when queued as one list, equal
// keys included (the collapse queues rely on it for the same result on any number of
// threads); enough of them for the counted spread, and parts that are empty.
TEST(RadixQueue, PartsQueuedInOrderComeOutAsOneList) {
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> key(0, 64); // many equal keys
    std::vector<std::vector<std::pair<uint32_t, int>>> parts(4);
    std::vector<std::pair<uint32_t, int>> whole;
    for (int i = 0; i < 9000; ++i) {
        const std::pair<uint32_t, int> entry{key(random), i};
        parts[i < 4000 ? 0 : i < 9000 ? 2 : 3].push_back(entry); // parts 1 and 3 stay empty
        whole.push_back(entry);
    }
    RadixQueue<std::pair<uint32_t, int>, NumberedKey> fromParts, fromWhole;
    fromParts.assign(parts);
    fromWhole.assign(whole);
    ASSERT_EQ(fromParts.size(), whole.size());
    while (!fromWhole.empty()) ASSERT_EQ(fromParts.pop(), fromWhole.pop());
    EXPECT_TRUE(fromParts.empty());
}

// A base vertex is a mean of the input vertices merged into it. Merged in pairs of equal
// size, as plain cheapest-first collapses do, it sinks towards the centroid of its patch,
// well inside a sphere; the planned realization keeps it near an input vertex, on the
// sphere.
TEST(BaseMeshPlacement, BaseVerticesOfASphereStayCloseToItsSurface) {
    const ImportedMesh sphere = SphereMesh(80, 120, false); // 19,042 faces
    ProgressiveMesh built;
    AuthoringReport error;
    ASSERT_TRUE(BuildProgressiveMesh(sphere, BaseSize{400, 0}, nullptr, built, error));
    MeshObject& object = *built.object;
    for (int32_t g = 0; g < object.groupCount(); ++g)
        while (UndoSplit(object, g)) {
        }
    double sumDepth = 0, maxDepth = 0;
    int count = 0;
    for (const Vertex* v : object.vertices) {
        if (v == nullptr) continue;
        const Vec3 p = v->position;
        const double depth = 1.0 - std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        sumDepth += depth;
        maxDepth = std::max(maxDepth, std::fabs(depth));
        ++count;
    }
    ASSERT_GT(count, 150);
    // Each base vertex stands for a patch of about 0.06 of the unit sphere's area (radius
    // 0.14), whose centroid lies about 0.005 inside; cheapest-first midpoint collapses
    // alone leave the base vertices 0.006 deep on average and up to 0.010, the planned
    // ones 0.0015 and 0.003.
    EXPECT_LT(sumDepth / count, 0.003) << "mean depth below the surface";
    EXPECT_LT(maxDepth, 0.006) << "largest distance from the surface";
}

} // namespace
} // namespace vistrel::testing
