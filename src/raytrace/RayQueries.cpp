// The slab test and the octree search (see RayQueries.h for the rules).

#include "raytrace/RayQueries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vistrel {

namespace {

constexpr float kParallelEpsilon = 1e-10f; // |direction component| below this: parallel
constexpr float kBehindMargin = -0.001f;   // an exit this far behind the origin still counts
constexpr float kHitMargin = 0.01f;        // hits this near the origin are ignored
constexpr float kExitSlack = 0.001f;       // a child's hit may lie this far past its exit
constexpr float kHuge = 1e20f;
constexpr float kMiss = -1.0f;

bool ParallelAxis(float d) { return !(d <= -kParallelEpsilon || d >= kParallelEpsilon); }

// What a search keeps of its ray: the ray itself, and its lanes for the box and plane
// tests (the fourth lane of `o` is 0 and of `d` 1, so whole-lane arithmetic stays finite).
struct SearchRay {
    Vec3 origin;
    Vec3 direction;
    bool cull;
    bool parallel[3];
    alignas(16) float o[4];
    alignas(16) float d[4];

    // Bit a set: the ray runs parallel to axis a (parallelAxes), or crosses it towards
    // the low side (negative, the axis's planes met from boxMax down).
    unsigned parallelAxes = 0;
    unsigned negativeAxes = 0;
    bool finite = true; // no infinite or NaN component in origin or direction
    // Set by the search for its first node: every box below it lies within its parent's,
    // as no corner is beyond 1e38 and so no centre overflows. A child's exit is then never
    // beyond its parent's, and a hit a child accepts every node above it accepts too.
    bool nestedBoxes = false;

    SearchRay(Vec3 from, Vec3 towards, bool cullBackFaces)
        : origin(from), direction(towards), cull(cullBackFaces),
          parallel{ParallelAxis(towards.x), ParallelAxis(towards.y), ParallelAxis(towards.z)},
          o{from.x, from.y, from.z, 0.0f}, d{towards.x, towards.y, towards.z, 1.0f} {
#if defined(__SSE2__)
        // Written again whole: a vector load right after four scalar stores would wait
        // for them to retire instead of taking the value on the way.
        _mm_store_ps(o, _mm_setr_ps(from.x, from.y, from.z, 0.0f));
        _mm_store_ps(d, _mm_setr_ps(towards.x, towards.y, towards.z, 1.0f));
#endif
        for (int a = 0; a < 3; ++a) {
            parallelAxes |= static_cast<unsigned>(parallel[a]) << a;
            negativeAxes |= static_cast<unsigned>(!parallel[a] && d[a] < 0.0f) << a;
            finite = finite && std::isfinite(o[a]) && std::isfinite(d[a]);
        }
    }
};

// A node's box on the way down, its centre, and the ray's distances to its nine planes,
// (plane - origin) / direction per axis (meaningless on an axis the ray runs parallel
// to). A child shares two of its parent's planes on every axis, and its parent works out
// the distances to the children's centre planes alongside its own octant tests, so a
// node starts its tests without waiting for a division. Every distance equals the
// one-box test's bit for bit, computed from the same plane.
struct alignas(16) NodeFrame {
    float boxMin[4];
    float boxMax[4];
    float centre[4];
    float tMin[4];
    float tMax[4];
    float tMid[4];
};

NodeFrame RootFrame(Vec3 boxMin, Vec3 boxMax, const SearchRay& ray) {
    const Vec3 centre = BoxCentre(boxMin, boxMax);
    NodeFrame frame{{boxMin.x, boxMin.y, boxMin.z, 0.0f}, {boxMax.x, boxMax.y, boxMax.z, 0.0f},
                    {centre.x, centre.y, centre.z, 0.0f}, {}, {}, {}};
    for (int a = 0; a < 3; ++a) {
        frame.tMin[a] = (frame.boxMin[a] - ray.o[a]) / ray.d[a];
        frame.tMax[a] = (frame.boxMax[a] - ray.o[a]) / ray.d[a];
        frame.tMid[a] = (frame.centre[a] - ray.o[a]) / ray.d[a];
    }
    return frame;
}

#if defined(__SSE2__)

// The slab test of four octants, axis by axis: t1, t2 are the distances to their low and
// high bounds (or, on a parallel axis, lo and hi the bounds themselves).
struct SlabLanes {
    __m128 tNear = _mm_set1_ps(-kHuge);
    __m128 tFar = _mm_set1_ps(kHuge);
    __m128 missed = _mm_setzero_ps();

    void Cross(__m128 t1, __m128 t2) {
        // Swapped only where t1 > t2 (a NaN pair stays as it is, as in the scalar test).
        const __m128 swap = _mm_cmpgt_ps(t1, t2);
        const __m128 entry = _mm_or_ps(_mm_and_ps(swap, t2), _mm_andnot_ps(swap, t1));
        const __m128 exit = _mm_or_ps(_mm_and_ps(swap, t1), _mm_andnot_ps(swap, t2));
        // max_ps(a, b) is a > b ? a : b, and min_ps(a, b) is a < b ? a : b: the scalar
        // test's "replace when beyond", NaN never taken. Bounds only tighten, so checking
        // them once after the last axis finds every miss the scalar test finds on the way.
        tNear = _mm_max_ps(entry, tNear);
        tFar = _mm_min_ps(exit, tFar);
    }
    void Inside(float origin, __m128 lo, __m128 hi) {
        const __m128 o = _mm_set1_ps(origin);
        missed = _mm_or_ps(missed, _mm_or_ps(_mm_cmplt_ps(o, lo), _mm_cmpgt_ps(o, hi)));
    }
    void Store(float* exits) const {
        __m128 miss = _mm_or_ps(missed, _mm_cmpgt_ps(tNear, tFar));
        miss = _mm_or_ps(miss, _mm_cmplt_ps(tFar, _mm_set1_ps(kBehindMargin)));
        _mm_store_ps(exits, _mm_or_ps(_mm_and_ps(miss, _mm_set1_ps(kMiss)), _mm_andnot_ps(miss, tFar)));
    }
};

// Per axis, four values for the low, centre and high planes: (low, mid, high, high).
struct AxisLanes {
    __m128 x, y, z;
    AxisLanes(__m128 low, __m128 mid, __m128 high) {
        const __m128 lowMidXY = _mm_unpacklo_ps(low, mid); // low.x mid.x low.y mid.y
        const __m128 lowMidZ = _mm_unpackhi_ps(low, mid);  // low.z mid.z . .
        x = _mm_shuffle_ps(lowMidXY, high, _MM_SHUFFLE(0, 0, 1, 0));
        y = _mm_shuffle_ps(lowMidXY, high, _MM_SHUFFLE(1, 1, 3, 2));
        z = _mm_shuffle_ps(lowMidZ, high, _MM_SHUFFLE(2, 2, 1, 0));
    }
};

// Four octants whose halves on one axis are H0..H3 (1 = high): their low bound is the
// mid plane for a high half and the low plane otherwise, their high bound the high
// plane or the mid plane.
template <int H0, int H1, int H2, int H3>
void TestAxis(SlabLanes& lanes, bool parallel, __m128 distances, __m128 planes, float origin) {
    constexpr int kLow = _MM_SHUFFLE(H3, H2, H1, H0);
    constexpr int kHigh = _MM_SHUFFLE(H3 + 1, H2 + 1, H1 + 1, H0 + 1);
    if (!parallel) {
        lanes.Cross(_mm_shuffle_ps(distances, distances, kLow), _mm_shuffle_ps(distances, distances, kHigh));
    } else {
        lanes.Inside(origin, _mm_shuffle_ps(planes, planes, kLow), _mm_shuffle_ps(planes, planes, kHigh));
    }
}

// A node's planes as lanes, from which its octants' exits and its children's frames
// follow.
struct NodeSplit {
    __m128 boxMin, boxMax, centre;
    __m128 tMin, tMax, tMid;

    NodeSplit(const NodeFrame& frame, const SearchRay&)
        : boxMin(_mm_load_ps(frame.boxMin)), boxMax(_mm_load_ps(frame.boxMax)), centre(_mm_load_ps(frame.centre)),
          tMin(_mm_load_ps(frame.tMin)), tMax(_mm_load_ps(frame.tMax)), tMid(_mm_load_ps(frame.tMid)) {}

    // The exits of the eight octants, in child order.
    void Exits(const SearchRay& ray, float exits[8]) const {
        const AxisLanes distances(tMin, tMid, tMax);
        const bool anyParallel = ray.parallel[0] | ray.parallel[1] | ray.parallel[2];
        const AxisLanes planes = anyParallel ? AxisLanes(boxMin, centre, boxMax) : distances;
        // Children 0-3: x l h l h, y l l h h, z low; children 4-7: x h l h l, y h l l h, z high.
        SlabLanes first, second;
        TestAxis<0, 1, 0, 1>(first, ray.parallel[0], distances.x, planes.x, ray.o[0]);
        TestAxis<0, 0, 1, 1>(first, ray.parallel[1], distances.y, planes.y, ray.o[1]);
        TestAxis<0, 0, 0, 0>(first, ray.parallel[2], distances.z, planes.z, ray.o[2]);
        TestAxis<1, 0, 1, 0>(second, ray.parallel[0], distances.x, planes.x, ray.o[0]);
        TestAxis<1, 0, 0, 1>(second, ray.parallel[1], distances.y, planes.y, ray.o[1]);
        TestAxis<1, 1, 1, 1>(second, ray.parallel[2], distances.z, planes.z, ray.o[2]);
        first.Store(exits);
        second.Store(exits + 4);
    }
};

#else

// The box of octant k of the frame's box.
void OctantOf(const NodeFrame& frame, int k, Vec3& childMin, Vec3& childMax) {
    const Octant o = kOctants[k];
    const bool high[3] = {o.highX, o.highY, o.highZ};
    float* lows[3] = {&childMin.x, &childMin.y, &childMin.z};
    float* highs[3] = {&childMax.x, &childMax.y, &childMax.z};
    for (int a = 0; a < 3; ++a) {
        *lows[a] = high[a] ? frame.centre[a] : frame.boxMin[a];
        *highs[a] = high[a] ? frame.boxMax[a] : frame.centre[a];
    }
}

// Without vector instructions: each octant through the one-box test.
struct NodeSplit {
    NodeFrame frame;

    NodeSplit(const NodeFrame& parent, const SearchRay&) : frame(parent) {}

    void Exits(const SearchRay& ray, float exits[8]) const {
        for (int k = 0; k < 8; ++k) {
            Vec3 childMin, childMax;
            OctantOf(frame, k, childMin, childMax);
            exits[k] = BoxExitDistance(childMin, childMax, ray.origin, ray.direction);
        }
    }
};

#endif

// The nearest face of a leaf hit strictly nearer than `limit` (1e20 for a whole leaf)
// and beyond the 0.01 margin; the earlier item wins a tie. Writes distance (the limit
// when nothing is hit) and, on a hit, hitPoint.
#if defined(__SSE2__)

// The ray's lanes for testing four faces' planes at once.
struct PlaneLanes {
    __m128 ox, oy, oz, dx, dy, dz;
    explicit PlaneLanes(const SearchRay& ray)
        : ox(_mm_set1_ps(ray.origin.x)), oy(_mm_set1_ps(ray.origin.y)), oz(_mm_set1_ps(ray.origin.z)),
          dx(_mm_set1_ps(ray.direction.x)), dy(_mm_set1_ps(ray.direction.y)), dz(_mm_set1_ps(ray.direction.z)) {}
};

// Which of four faces' planes the ray meets at a distance in (0.01, nearest), each
// computed with IntersectTriangleWithin's operations in its order (and no fused
// multiply-add), so every lane's distance equals the scalar one bit for bit. The
// distances go to t.
unsigned PlaneHits4(const TriangleRecord* const records[4], const PlaneLanes& ray, bool cull, float nearest,
                    float t[4]) {
    // A record starts with its normal and plane offset: one load each, turned into lanes.
    __m128 nx = _mm_load_ps(&records[0]->normal.x), ny = _mm_load_ps(&records[1]->normal.x);
    __m128 nz = _mm_load_ps(&records[2]->normal.x), offset = _mm_load_ps(&records[3]->normal.x);
    _MM_TRANSPOSE4_PS(nx, ny, nz, offset);
    const __m128 dn = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, ray.dx), _mm_mul_ps(ny, ray.dy)), _mm_mul_ps(nz, ray.dz));
    const __m128 no = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, ray.ox), _mm_mul_ps(ny, ray.oy)), _mm_mul_ps(nz, ray.oz));
    const __m128 numerator = _mm_xor_ps(_mm_add_ps(no, offset), _mm_set1_ps(-0.0f));
    const __m128 distance = _mm_div_ps(numerator, dn);
    // Not parallel (|dn| > 1e-10), and within the range; NaN fails every comparison.
    // (The scalar test's sign shortcut only rejects distances at or below 0 early.)
    __m128 keep = _mm_or_ps(_mm_cmplt_ps(dn, _mm_set1_ps(-kParallelEpsilon)), _mm_cmpgt_ps(dn, _mm_set1_ps(kParallelEpsilon)));
    if (cull) keep = _mm_andnot_ps(_mm_cmpgt_ps(dn, _mm_setzero_ps()), keep);
    keep = _mm_and_ps(keep, _mm_cmplt_ps(distance, _mm_set1_ps(nearest)));
    keep = _mm_and_ps(keep, _mm_cmpgt_ps(distance, _mm_set1_ps(kHitMargin)));
    _mm_store_ps(t, distance);
    return static_cast<unsigned>(_mm_movemask_ps(keep));
}

// Which of four faces hold their plane's point at distance t[j], each decided as
// PointInTriangleRecord decides it: the same differences, products and quotient in the
// same order, every edge's count computed in all lanes and masked instead of branched on
// (the scalar test's early rejection only skips edges that cannot count).
unsigned InsideHits4(const TriangleRecord* const records[4], const PlaneLanes& ray, const float t[4]) {
    constexpr float kEdgeEpsilon = 1e-10f;
    // A record's corners and axes follow its plane: two loads each, turned into lanes.
    __m128 a0 = _mm_load_ps(records[0]->cornerA), a1 = _mm_load_ps(records[1]->cornerA);
    __m128 a2 = _mm_load_ps(records[2]->cornerA), b0 = _mm_load_ps(records[3]->cornerA);
    _MM_TRANSPOSE4_PS(a0, a1, a2, b0);
    __m128 b1 = _mm_load_ps(records[0]->cornerB + 1), b2 = _mm_load_ps(records[1]->cornerB + 1);
    __m128 aAxis = _mm_load_ps(records[2]->cornerB + 1), bAxis = _mm_load_ps(records[3]->cornerB + 1);
    _MM_TRANSPOSE4_PS(b1, b2, aAxis, bAxis);
    // The point, as origin + direction * t, and its coordinates along a (x or y) and b (x or z).
    const __m128 distance = _mm_load_ps(t);
    const __m128 px = _mm_add_ps(ray.ox, _mm_mul_ps(ray.dx, distance));
    const __m128 py = _mm_add_ps(ray.oy, _mm_mul_ps(ray.dy, distance));
    const __m128 pz = _mm_add_ps(ray.oz, _mm_mul_ps(ray.dz, distance));
    const __m128 aIsX = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(aAxis), _mm_setzero_si128()));
    const __m128 bIsX = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(bAxis), _mm_setzero_si128()));
    const __m128 pa = _mm_or_ps(_mm_and_ps(aIsX, px), _mm_andnot_ps(aIsX, py));
    const __m128 pb = _mm_or_ps(_mm_and_ps(bIsX, px), _mm_andnot_ps(bIsX, pz));
    const __m128 a[3] = {_mm_sub_ps(a0, pa), _mm_sub_ps(a1, pa), _mm_sub_ps(a2, pa)};
    const __m128 b[3] = {_mm_sub_ps(b0, pb), _mm_sub_ps(b1, pb), _mm_sub_ps(b2, pb)};
    const __m128 zero = _mm_setzero_ps(), below = _mm_set1_ps(-kEdgeEpsilon), ahead = _mm_set1_ps(kEdgeEpsilon);
    __m128 odd = zero;
    for (int i = 0; i < 3; ++i) {
        const int j = i == 2 ? 0 : i + 1;
        const __m128 straddles = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(a[i], below), _mm_cmpge_ps(a[j], zero)),
                                           _mm_and_ps(_mm_cmplt_ps(a[j], below), _mm_cmpge_ps(a[i], zero)));
        const __m128 bothAhead = _mm_and_ps(_mm_cmpge_ps(b[i], zero), _mm_cmpge_ps(b[j], zero));
        const __m128 bothBehind = _mm_and_ps(_mm_cmplt_ps(b[i], zero), _mm_cmplt_ps(b[j], zero));
        const __m128 crossing = _mm_sub_ps(
            b[i], _mm_div_ps(_mm_mul_ps(a[i], _mm_sub_ps(b[j], b[i])), _mm_sub_ps(a[j], a[i])));
        const __m128 counts =
            _mm_and_ps(straddles, _mm_or_ps(bothAhead, _mm_andnot_ps(bothBehind, _mm_cmpgt_ps(crossing, ahead))));
        odd = _mm_xor_ps(odd, counts);
    }
    return static_cast<unsigned>(_mm_movemask_ps(odd));
}

// Four faces' planes at a time. The faces whose plane lies within the range at the start
// of their group get the inside test, four at once; those inside are then taken in item
// order, each only when nearer than the nearest hit so far, so the result is the
// one-face-at-a-time loop's.
int32_t SearchLeaf(const COctree& tree, COctree::Leaf leaf, const SearchRay& ray, float limit, Vec3& hitPoint,
                   float& distance) {
    distance = limit;
    int32_t result = kNoFace;
    const int32_t* items = tree.items() + leaf.firstItem;
    const int32_t count = leaf.itemCount;
    const PlaneLanes lanes(ray);
    for (int32_t first = 0; first < count; first += 4) {
        const int32_t inGroup = count - first < 4 ? count - first : 4;
        const TriangleRecord* records[4];
        for (int j = 0; j < 4; ++j) records[j] = &tree.triangle(items[first + (j < inGroup ? j : 0)]);
        alignas(16) float t[4];
        unsigned candidates = PlaneHits4(records, lanes, ray.cull, distance, t) & ((1u << inGroup) - 1u);
        if (candidates == 0) continue;
        for (candidates &= InsideHits4(records, lanes, t); candidates != 0; candidates &= candidates - 1) {
            const int j = __builtin_ctz(candidates);
            if (!(t[j] < distance)) continue; // an earlier face of the group came nearer
            hitPoint = ray.origin + ray.direction * t[j];
            distance = t[j];
            result = items[first + j];
        }
    }
    return result;
}

#else

int32_t SearchLeaf(const COctree& tree, COctree::Leaf leaf, const SearchRay& ray, float limit, Vec3& hitPoint,
                   float& distance) {
    distance = limit;
    int32_t result = kNoFace;
    const int32_t* items = tree.items() + leaf.firstItem;
    for (int32_t i = 0; i < leaf.itemCount; ++i) {
        const int32_t face = items[i];
        if (IntersectTriangleWithin(tree.triangle(face), ray.origin, ray.direction, ray.cull, kHitMargin, distance,
                                    hitPoint, distance))
            result = face;
    }
    return result;
}

#endif

// Bit k set: child k exists, and the ray leaves its box (neither missing it nor only at
// 1e20 or beyond).
unsigned VisitableChildren(const COctree::InnerNode& node, const float exits[8]) {
#if defined(__SSE2__)
    const __m128i none = _mm_set1_epi32(COctree::kNoChild);
    const __m128i refsLow = _mm_load_si128(reinterpret_cast<const __m128i*>(node.child));
    const __m128i refsHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(node.child + 4));
    const unsigned absent = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(refsLow, none)))) |
                            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(refsHigh, none))))
                                << 4;
    auto leaves = [](__m128 e) {
        // e != -1 and e < 1e20 (false for NaN, as the scalar test)
        return _mm_movemask_ps(_mm_and_ps(_mm_cmpneq_ps(e, _mm_set1_ps(kMiss)), _mm_cmplt_ps(e, _mm_set1_ps(kHuge))));
    };
    const unsigned leaving = static_cast<unsigned>(leaves(_mm_load_ps(exits))) |
                             static_cast<unsigned>(leaves(_mm_load_ps(exits + 4))) << 4;
    return leaving & ~absent & 0xffu;
#else
    unsigned mask = 0;
    for (int k = 0; k < 8; ++k)
        if (node.child[k] != COctree::kNoChild && exits[k] != kMiss && exits[k] < kHuge) mask |= 1u << k;
    return mask;
#endif
}

// The smallest float above a finite x.
float NextAbove(float x) {
    if (x == 0.0f) return std::numeric_limits<float>::denorm_min();
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(x > 0.0f ? bits + 1 : bits - 1);
}

// The nearest face of a leaf hit no farther than `accepted`, the farthest hit its parent
// accepts, or kNoFace; hitPoint and distance are written on a hit only. The leaf looks
// no farther than that: a hit beyond would be turned down anyway, and fewer faces reach
// the inside test.
int32_t SearchLeafWithin(const COctree& tree, COctree::NodeRef leaf, const SearchRay& ray, float accepted,
                         Vec3& hitPoint, float& distance) {
    Vec3 h;
    float t;
    const int32_t found = SearchLeaf(tree, tree.leaf(leaf), ray, std::min(kHuge, NextAbove(accepted)), h, t);
    if (found == kNoFace || !(t <= accepted)) return kNoFace;
    hitPoint = h;
    distance = t;
    return found;
}

// The children of an inner node to visit, in order: its child indices and their exits.
struct ChildOrder {
    const COctree::InnerNode* node;
    alignas(16) float exits[8];
    int8_t children[8];
    int count;
    int next;       // children[next] is the child to visit next
    float accepted; // the farthest hit the child being searched may give

    void Start(const COctree::InnerNode& inner) {
        node = &inner;
        count = 0;
        next = 0;
    }
    // From the exits of all eight octants: the children worth visiting, sorted by (exit,
    // index); insertion keeps equal exits in index order.
    void SortByExit(const float octantExits[8]) {
        for (unsigned candidates = VisitableChildren(*node, octantExits); candidates != 0;
             candidates &= candidates - 1) {
            const int k = __builtin_ctz(candidates);
            const float e = octantExits[k];
            int at = count++;
            while (at > 0 && exits[at - 1] > e) {
                children[at] = children[at - 1];
                exits[at] = exits[at - 1];
                --at;
            }
            children[at] = static_cast<int8_t>(k);
            exits[at] = e;
        }
    }
};

#if defined(__SSE2__)

// The halves of child k as bits (bit a set: the high half on axis a), and back.
constexpr uint8_t kHalvesOfChild[8] = {0, 1, 2, 3, 7, 4, 5, 6};
constexpr uint8_t kChildOfHalves[8] = {0, 1, 2, 3, 5, 6, 7, 4};

// Lane a all ones where bit a of the index is set; the fourth lane is always 0.
alignas(16) constexpr int32_t kAxisLanes[8][4] = {
    {0, 0, 0, 0},  {-1, 0, 0, 0},  {0, -1, 0, 0},  {-1, -1, 0, 0},
    {0, 0, -1, 0}, {-1, 0, -1, 0}, {0, -1, -1, 0}, {-1, -1, -1, 0},
};
__m128 AxisLanesOf(unsigned axes) { return _mm_load_ps(reinterpret_cast<const float*>(kAxisLanes[axes])); }
__m128 Select(__m128 mask, __m128 ifSet, __m128 ifClear) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// A node on the search's way down, seen from the ray: per axis the plane the ray meets
// first (`nearPlane`: boxMin where the direction is positive, boxMax where negative), the
// centre plane and the plane it meets last, and the ray's distances to the three,
// (plane - origin) / direction: the one-box test's own distances, bit for bit. The fourth
// lanes hold -1e20 and 1e20 as near and far distances, the bounds the one-box test
// starts from, so a node's entry is the largest near lane and its exit the smallest far.
// On an axis the ray runs parallel to, the distances are -1e20 and 1e20 (that axis
// bounds no span) and the centre's is -inf when the origin lies above the centre plane,
// +inf below it and NaN on it.
//
// The distances to the centre planes of its children, the half met first and the half
// met second, are worked out with the frame itself (WithChildCentres): a child's frame
// then needs no division, and the divisions for the level below run while the search
// decides where to go.
struct RayFrame {
    __m128 nearPlane, farPlane, centre;
    __m128 tNear, tFar, tMid;
    __m128 tFirstMid, tSecondMid;
};

RayFrame& WithChildCentres(RayFrame& frame, const SearchRay& ray) {
    const __m128 half = _mm_set1_ps(0.5f), o = _mm_load_ps(ray.o), d = _mm_load_ps(ray.d);
    const __m128 firstCentre = _mm_mul_ps(_mm_add_ps(frame.nearPlane, frame.centre), half);
    const __m128 secondCentre = _mm_mul_ps(_mm_add_ps(frame.centre, frame.farPlane), half);
    frame.tFirstMid = _mm_div_ps(_mm_sub_ps(firstCentre, o), d);
    frame.tSecondMid = _mm_div_ps(_mm_sub_ps(secondCentre, o), d);
    return frame;
}

void SetParallelAxes(RayFrame& frame, const SearchRay& ray) {
    const __m128 parallel = AxisLanesOf(ray.parallelAxes), o = _mm_load_ps(ray.o);
    const __m128 above = Select(_mm_cmplt_ps(frame.centre, o), _mm_set1_ps(-std::numeric_limits<float>::infinity()),
                                _mm_set1_ps(std::numeric_limits<float>::quiet_NaN()));
    const __m128 side = Select(_mm_cmpgt_ps(frame.centre, o), _mm_set1_ps(std::numeric_limits<float>::infinity()), above);
    frame.tNear = Select(parallel, _mm_set1_ps(-kHuge), frame.tNear);
    frame.tFar = Select(parallel, _mm_set1_ps(kHuge), frame.tFar);
    frame.tMid = Select(parallel, side, frame.tMid);
}

RayFrame FrameOf(Vec3 boxMin, Vec3 boxMax, const SearchRay& ray) {
    const __m128 low = _mm_setr_ps(boxMin.x, boxMin.y, boxMin.z, -kHuge);
    const __m128 high = _mm_setr_ps(boxMax.x, boxMax.y, boxMax.z, kHuge);
    const __m128 negative = AxisLanesOf(ray.negativeAxes), o = _mm_load_ps(ray.o), d = _mm_load_ps(ray.d);
    RayFrame frame;
    frame.nearPlane = Select(negative, high, low);
    frame.farPlane = Select(negative, low, high);
    frame.centre = _mm_mul_ps(_mm_add_ps(low, high), _mm_set1_ps(0.5f)); // BoxCentre: halving is exact
    frame.tNear = _mm_div_ps(_mm_sub_ps(frame.nearPlane, o), d);
    frame.tFar = _mm_div_ps(_mm_sub_ps(frame.farPlane, o), d);
    frame.tMid = _mm_div_ps(_mm_sub_ps(frame.centre, o), d);
    if (ray.parallelAxes != 0) SetParallelAxes(frame, ray);
    return frame;
}

// The frame of child k: on each axis the half the ray meets first (near plane to
// centre) or second (centre to far plane).
[[gnu::always_inline]] inline RayFrame ChildFrame(const RayFrame& parent, int k, const SearchRay& ray) {
    // Two masks, so that the fourth lanes keep their bounds: -1e20 near, 1e20 far.
    const unsigned secondHalves = kHalvesOfChild[k] ^ ray.negativeAxes;
    const __m128 second = AxisLanesOf(secondHalves), first = AxisLanesOf(secondHalves ^ 7u);
    RayFrame child;
    child.nearPlane = Select(second, parent.centre, parent.nearPlane);
    child.farPlane = Select(first, parent.centre, parent.farPlane);
    child.centre = _mm_mul_ps(_mm_add_ps(child.nearPlane, child.farPlane), _mm_set1_ps(0.5f));
    child.tNear = Select(second, parent.tMid, parent.tNear);
    child.tFar = Select(first, parent.tMid, parent.tFar);
    child.tMid = Select(second, parent.tSecondMid, parent.tFirstMid);
    if (ray.parallelAxes != 0) SetParallelAxes(child, ray);
    return WithChildCentres(child, ray);
}

// The frame as NodeSplit reads it: boxes and distances by low and high plane.
NodeFrame NodeFrameOf(const RayFrame& frame, const SearchRay& ray) {
    const __m128 negative = AxisLanesOf(ray.negativeAxes);
    NodeFrame node;
    _mm_store_ps(node.boxMin, Select(negative, frame.farPlane, frame.nearPlane));
    _mm_store_ps(node.boxMax, Select(negative, frame.nearPlane, frame.farPlane));
    _mm_store_ps(node.centre, frame.centre);
    _mm_store_ps(node.tMin, Select(negative, frame.tFar, frame.tNear));
    _mm_store_ps(node.tMax, Select(negative, frame.tNear, frame.tFar));
    _mm_store_ps(node.tMid, frame.tMid);
    return node;
}

__m128 LargestLane(__m128 v) {
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
}
__m128 SmallestLane(__m128 v) {
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
}

// The centre planes a ray crosses inside a node, in the order it crosses them: indexed
// by which axes' crossings lie inside the node's span (bits) and by how the three
// crossings compare (bit 0: x before y, bit 1: y before z, bit 2: z before x).
struct Crossings {
    uint8_t count;
    uint8_t axis[3];
};
constexpr std::array<Crossings, 64> MakeCrossingTable() {
    // Each comparison pattern, the axes in an order that agrees with every strict
    // comparison it records (the two impossible patterns get any order).
    constexpr uint8_t kOrders[8][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2},
                                       {2, 1, 0}, {2, 0, 1}, {1, 2, 0}, {0, 1, 2}};
    std::array<Crossings, 64> table{};
    for (unsigned pattern = 0; pattern < 8; ++pattern)
        for (unsigned inside = 0; inside < 8; ++inside) {
            Crossings& entry = table[pattern * 8 + inside];
            for (uint8_t axis : kOrders[pattern])
                if (inside & (1u << axis)) entry.axis[entry.count++] = axis;
        }
    return table;
}
constexpr std::array<Crossings, 64> kCrossingTable = MakeCrossingTable();

// An inner node's children in the order the search visits them.
//
// Per axis the ray meets the near plane, the centre plane and the far plane in turn; it
// enters the node at the largest near distance and leaves at the smallest far one. Each
// centre plane it crosses in between takes it from the half of that axis it meets first
// to the other, so the octants it passes through follow from which centre planes lie
// before the entry and the order of the others, and each one's exit is the next
// crossing, or the node's exit for the last. When every crossing lies strictly before
// the entry, strictly inside the span or strictly beyond it, no two inside coincide and
// the span has a length, those octants are exactly the ones the one-box test finds the
// ray in, with the same exits bit for bit (the same divisions; minima and maxima are
// exact), and no other octant is met: the ray only touches another octant where two of
// its planes meet the ray at one distance. Their exits strictly increase, so visiting
// them in turn is visiting them sorted by exit. (A node the ray only touches, entering
// and leaving at one distance, has no crossing inside and gives its one octant there.)
// Any other case (a ray through an edge or corner of the octants, along a centre plane,
// a ray with an infinite or NaN component, boxes so far out that a centre overflows) is
// ordered as the rules read: all eight octants tested, then sorted.
struct SearchLevel : ChildOrder {
    RayFrame frame;

    [[gnu::always_inline]] void Plan(const COctree::InnerNode& inner, const SearchRay& ray) {
        Start(inner);
        const __m128 enter = LargestLane(frame.tNear), exit = SmallestLane(frame.tFar), mid = frame.tMid;
        const __m128 before = _mm_cmplt_ps(mid, enter), beyond = _mm_cmpgt_ps(mid, exit);
        const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(mid, enter), _mm_cmplt_ps(mid, exit));
        // Each axis's crossing against the next axis's (x with y, y with z, z with x).
        const __m128 nextMid = _mm_shuffle_ps(mid, mid, _MM_SHUFFLE(3, 0, 2, 1));
        const __m128 nextInside = _mm_shuffle_ps(inside, inside, _MM_SHUFFLE(3, 0, 2, 1));
        const unsigned coincide =
            static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(mid, nextMid), _mm_and_ps(inside, nextInside))));
        const unsigned insideAxes = static_cast<unsigned>(_mm_movemask_ps(inside)) & 7u;
        const unsigned beforeAxes = static_cast<unsigned>(_mm_movemask_ps(before)) & 7u;
        const unsigned placed = beforeAxes | insideAxes | (static_cast<unsigned>(_mm_movemask_ps(beyond)) & 7u);
        const float exitDistance = _mm_cvtss_f32(exit);
        // (With nested boxes every centre plane lies between the other two, in distance
        // as in place.)
        if (!(ray.finite && ray.nestedBoxes && placed == 7u && (coincide & 7u) == 0)) {
            alignas(16) float octantExits[8];
            const NodeFrame node = NodeFrameOf(frame, ray);
            NodeSplit(node, ray).Exits(ray, octantExits);
            SortByExit(octantExits);
            return;
        }
        const unsigned pattern = static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(mid, nextMid))) & 7u;
        const Crossings& crossings = kCrossingTable[pattern * 8 + insideAxes];
        alignas(16) float crossing[4];
        _mm_store_ps(crossing, mid);
        unsigned halves = beforeAxes; // bit a: in the half of axis a met second
        for (int step = 0; step < crossings.count; ++step) {
            const int axis = crossings.axis[step];
            Append(halves, crossing[axis], ray);
            halves |= 1u << axis;
        }
        Append(halves, exitDistance, ray);
    }

    // The octant with these halves (in the ray's order), unless it has no child or the
    // search would not visit it: behind the origin (exit below -0.001) or leaving only
    // at 1e20 or beyond. (Branches, not masks: a mask would make the rest wait for the
    // node's child references to arrive from memory; a branch lets the search go on.)
    void Append(unsigned halves, float exit, const SearchRay& ray) {
        const int k = kChildOfHalves[halves ^ ray.negativeAxes];
        if (node->child[k] == COctree::kNoChild || !(exit >= kBehindMargin && exit < kHuge)) return;
        children[count] = static_cast<int8_t>(k);
        exits[count] = exit;
        ++count;
    }

    void Descend(const SearchLevel& parent, int k, const SearchRay& ray) { frame = ChildFrame(parent.frame, k, ray); }
};

#else

NodeFrame OctantFrame(const NodeFrame& parent, int k, const SearchRay& ray) {
    Vec3 childMin, childMax;
    OctantOf(parent, k, childMin, childMax);
    return RootFrame(childMin, childMax, ray);
}

// Without vector instructions: all eight octants through the one-box test, then sorted.
struct SearchLevel : ChildOrder {
    NodeFrame frame;

    void Plan(const COctree::InnerNode& inner, const SearchRay& ray) {
        Start(inner);
        float octantExits[8];
        NodeSplit(frame, ray).Exits(ray, octantExits);
        SortByExit(octantExits);
    }
    void Descend(const SearchLevel& parent, int k, const SearchRay& ray) { frame = OctantFrame(parent.frame, k, ray); }
};

#endif


// The search below an inner node, one level of `levels` per node on the way down; the
// first level's frame is set. A node returns the first hit one of its children gives
// within that child's exit (plus the slack); its parent then accepts or turns down the
// hit in the same way, and a node whose hit is turned down is done: its parent goes on
// with its next child.
int32_t SearchInner(const COctree& tree, COctree::NodeRef ref, const SearchRay& ray, SearchLevel* levels,
                    Vec3& hitPoint, float& distance) {
    int depth = 0;
    levels[0].Plan(tree.inner(ref), ray);
    for (;;) {
        SearchLevel& level = levels[depth];
        if (level.next == level.count) { // no hit below this node
            if (depth == 0) return kNoFace;
            --depth;
            continue;
        }
        const int at = level.next++;
        const int k = level.children[at];
        const COctree::NodeRef child = level.node->child[k];
        level.accepted = level.exits[at] + kExitSlack;
        if (!COctree::IsLeaf(child)) {
            SearchLevel& below = levels[depth + 1];
            below.Descend(level, k, ray);
            below.Plan(tree.inner(child), ray);
            ++depth;
            continue;
        }
        Vec3 h;
        float t;
        const int32_t found = SearchLeafWithin(tree, child, ray, level.accepted, h, t);
        if (found == kNoFace) continue;
        // The hit goes up while each parent accepts it.
        int holder = depth;
        while (holder > 0 && t <= levels[holder - 1].accepted) --holder;
        if (holder == 0) {
            hitPoint = h;
            distance = t;
            return found;
        }
        depth = holder - 1; // turned down there: that node goes on with its next child
    }
}

#if defined(__SSE2__)

// The search below an inner node when boxes nest: the first hit a leaf accepts is the
// answer, as every node above accepts it too. The search walks down the nearest child,
// keeping the other children of each node on a stack to come back to, nearest on top,
// and the frames of the nodes they belong to; a node with one child to visit keeps
// nothing. The order of the visits is the one the levels of SearchInner give.
struct PendingChild {
    COctree::NodeRef ref;
    float exit;
    int16_t frame;  // the frame of its parent
    int8_t k;       // its child index there
    bool lastOfFrame; // the last of its parent's children: the frame goes with it
};

int32_t SearchNested(const COctree& tree, COctree::NodeRef ref, const RayFrame& first, const SearchRay& ray,
                     RayFrame* frames, PendingChild* pending, Vec3& hitPoint, float& distance) {
    SearchLevel node;
    node.frame = first;
    int frameCount = 0, pendingCount = 0;
    for (;;) {
        node.Plan(tree.inner(ref), ray);
        COctree::NodeRef child = COctree::kNoChild;
        float exit = 0;
        if (node.count > 0) {
            child = node.node->child[node.children[0]];
            exit = node.exits[0];
            if (node.count > 1) {
                frames[frameCount] = node.frame;
                for (int i = node.count - 1; i > 0; --i)
                    pending[pendingCount++] = {node.node->child[node.children[i]], node.exits[i],
                                               static_cast<int16_t>(frameCount), node.children[i], i == node.count - 1};
                ++frameCount;
            }
            if (!COctree::IsLeaf(child)) {
                node.frame = ChildFrame(node.frame, node.children[0], ray);
                ref = child;
                continue;
            }
        }
        // Leaves, and the children taken back from the stack, until an inner node is next.
        for (;;) {
            if (child != COctree::kNoChild) {
                const int32_t found = SearchLeafWithin(tree, child, ray, exit + kExitSlack, hitPoint, distance);
                if (found != kNoFace) return found;
            }
            if (pendingCount == 0) return kNoFace;
            const PendingChild& next = pending[--pendingCount];
            child = next.ref;
            exit = next.exit;
            frameCount -= next.lastOfFrame ? 1 : 0;
            if (!COctree::IsLeaf(child)) {
                node.frame = ChildFrame(frames[next.frame], next.k, ray);
                ref = child;
                break;
            }
        }
    }
}

#endif

// Room for `count` objects of a trivial type, left uninitialised: on the call stack for
// up to N of them, on the heap beyond.
template <class T, size_t N>
class Scratch {
public:
    explicit Scratch(size_t count) {
        if (count > N) heap_.resize(count);
        data_ = reinterpret_cast<T*>(count > N ? heap_.data() : stack_);
    }
    T* data() const { return data_; }

private:
    static_assert(std::is_trivial_v<T>);
    struct alignas(T) Slot {
        unsigned char bytes[sizeof(T)];
    };
    Slot stack_[N];
    std::vector<Slot> heap_;
    T* data_;
};

template <class Frame>
int32_t SearchNode(const COctree& tree, COctree::NodeRef ref, const Frame& frame, const SearchRay& ray, Vec3& hitPoint,
                   float& distance) {
    if (COctree::IsLeaf(ref)) return SearchLeaf(tree, tree.leaf(ref), ray, kHuge, hitPoint, distance);
    if (ref == COctree::kNoChild) return kNoFace;
    // The search's stacks live on the call stack for any tree the driver builds (depth
    // 11); a deeper one gets them from the heap.
    constexpr size_t kStackLevels = 24;
    const size_t levelsNeeded = static_cast<size_t>(tree.innerDepth());
#if defined(__SSE2__)
    RayFrame first = frame;
    WithChildCentres(first, ray);
    if (ray.nestedBoxes) {
        // One frame per node on the way down, and up to seven children waiting there.
        Scratch<RayFrame, kStackLevels> frames(levelsNeeded);
        Scratch<PendingChild, 7 * kStackLevels> pending(7 * levelsNeeded);
        return SearchNested(tree, ref, first, ray, frames.data(), pending.data(), hitPoint, distance);
    }
#else
    const Frame& first = frame;
#endif
    Scratch<SearchLevel, kStackLevels> scratch(levelsNeeded);
    SearchLevel* levels = scratch.data();
    levels[0].frame = first;
    return SearchInner(tree, ref, ray, levels, hitPoint, distance);
}

// Whether no centre of the box or of any box below it can overflow.
bool CentresStayInside(Vec3 boxMin, Vec3 boxMax) {
    constexpr float kSafe = 1e38f; // two such coordinates add up to a finite float
    const float corners[6] = {boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z};
    bool inside = true;
    for (float c : corners) inside = inside && c >= -kSafe && c <= kSafe;
    return inside;
}

// The frame of the search's first node.
#if defined(__SSE2__)
RayFrame FirstFrame(Vec3 boxMin, Vec3 boxMax, const SearchRay& ray) { return FrameOf(boxMin, boxMax, ray); }

// Whether the ray misses the box in the frame (BoxExitDistance would give -1), for a
// ray without infinite or NaN components.
bool MissesFrame(const RayFrame& frame, Vec3 boxMin, Vec3 boxMax, const SearchRay& ray) {
    if (ray.parallelAxes != 0) {
        const __m128 o = _mm_load_ps(ray.o);
        const __m128 outside = _mm_or_ps(_mm_cmplt_ps(o, _mm_setr_ps(boxMin.x, boxMin.y, boxMin.z, 0.0f)),
                                         _mm_cmpgt_ps(o, _mm_setr_ps(boxMax.x, boxMax.y, boxMax.z, 0.0f)));
        if ((static_cast<unsigned>(_mm_movemask_ps(outside)) & ray.parallelAxes) != 0) return true;
    }
    const float entry = _mm_cvtss_f32(LargestLane(frame.tNear)), exit = _mm_cvtss_f32(SmallestLane(frame.tFar));
    return entry > exit || exit < kBehindMargin;
}
#else
NodeFrame FirstFrame(Vec3 boxMin, Vec3 boxMax, const SearchRay& ray) { return RootFrame(boxMin, boxMax, ray); }
#endif

} // namespace

float BoxExitDistance(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 direction) {
    float tNear = -kHuge, tFar = kHuge;
    const float mins[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float maxs[3] = {boxMax.x, boxMax.y, boxMax.z};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int k = 0; k < 3; ++k) {
        if (!ParallelAxis(d[k])) {
            float t1 = (mins[k] - o[k]) / d[k];
            float t2 = (maxs[k] - o[k]) / d[k];
            if (t1 > t2) {
                const float swap = t1;
                t1 = t2;
                t2 = swap;
            }
            if (t1 > tNear) tNear = t1;
            if (t2 < tFar) tFar = t2;
            if (tNear > tFar || tFar < kBehindMargin) return kMiss;
        } else if (o[k] < mins[k] || o[k] > maxs[k]) {
            return kMiss;
        }
    }
    return tFar >= kBehindMargin ? tFar : kMiss;
}

void OctantExitDistances(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 direction, float exits[8]) {
    const SearchRay ray(origin, direction, false);
    alignas(16) float lanes[8];
    NodeSplit(RootFrame(boxMin, boxMax, ray), ray).Exits(ray, lanes);
    for (int k = 0; k < 8; ++k) exits[k] = lanes[k];
}

int32_t FindNearestHit(const COctree& tree, const COctree::Node& node, Vec3 origin, Vec3 direction,
                       BackFaces backFaces, Vec3& hitPoint, float& distance) {
    SearchRay ray(origin, direction, backFaces == BackFaces::Culled);
    ray.nestedBoxes = CentresStayInside(node.boxMin, node.boxMax);
    return SearchNode(tree, node.ref, FirstFrame(node.boxMin, node.boxMax, ray), ray, hitPoint, distance);
}

int32_t FindFirstHit(const COctree& tree, Vec3 origin, Vec3 direction, BackFaces backFaces, Vec3& hitPoint,
                     float& distance) {
    SearchRay ray(origin, direction, backFaces == BackFaces::Culled);
    const Vec3 boxMin = tree.rootMin(), boxMax = tree.rootMax();
    ray.nestedBoxes = CentresStayInside(boxMin, boxMax);
#if defined(__SSE2__)
    const RayFrame root = FrameOf(boxMin, boxMax, ray);
    const bool missed = ray.finite ? MissesFrame(root, boxMin, boxMax, ray) : BoxExitDistance(boxMin, boxMax, origin, direction) == kMiss;
    if (missed) return kNoFace;
#else
    if (BoxExitDistance(boxMin, boxMax, origin, direction) == kMiss) return kNoFace;
    const NodeFrame root = RootFrame(boxMin, boxMax, ray);
#endif
    return SearchNode(tree, tree.rootRef(), root, ray, hitPoint, distance);
}

} // namespace vistrel
