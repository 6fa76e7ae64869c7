// The slab test and the octree search (see RayQueries.h for the rules).

#include "raytrace/RayQueries.h"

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

#if defined(__SSE2__)

// The slab test of four octants on one axis: t1, t2 are the distances to their low and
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
        // test's "replace when beyond", NaN never taken.
        tNear = _mm_max_ps(entry, tNear);
        tFar = _mm_min_ps(exit, tFar);
        missed = _mm_or_ps(missed, _mm_cmpgt_ps(tNear, tFar));
        missed = _mm_or_ps(missed, _mm_cmplt_ps(tFar, _mm_set1_ps(kBehindMargin)));
    }
    void Inside(float origin, __m128 lo, __m128 hi) {
        const __m128 o = _mm_set1_ps(origin);
        missed = _mm_or_ps(missed, _mm_or_ps(_mm_cmplt_ps(o, lo), _mm_cmpgt_ps(o, hi)));
    }
    void Store(float* exits) const {
        _mm_storeu_ps(exits, _mm_or_ps(_mm_and_ps(missed, _mm_set1_ps(kMiss)), _mm_andnot_ps(missed, tFar)));
    }
};

// One axis's three planes (the box's bounds and centre) and the ray's distances to
// them, each (plane - origin) / direction as the one-box test computes it.
struct AxisPlanes {
    __m128 planes;    // low, mid, high, high
    __m128 distances; // to the same planes
    float origin;
    bool parallel;

    AxisPlanes(float low, float mid, float high, float o, float d)
        : planes(_mm_setr_ps(low, mid, high, high)), distances(_mm_setzero_ps()), origin(o), parallel(ParallelAxis(d)) {
        if (!parallel) distances = _mm_div_ps(_mm_sub_ps(planes, _mm_set1_ps(o)), _mm_set1_ps(d));
    }
    // Four octants whose halves on this axis are H0..H3 (1 = high): their low bound is
    // the mid plane for a high half and the low plane otherwise, their high bound the
    // high plane or the mid plane.
    template <int H0, int H1, int H2, int H3>
    void Test(SlabLanes& lanes) const {
        constexpr int kLow = _MM_SHUFFLE(H3, H2, H1, H0);
        constexpr int kHigh = _MM_SHUFFLE(H3 + 1, H2 + 1, H1 + 1, H0 + 1);
        if (!parallel) {
            lanes.Cross(_mm_shuffle_ps(distances, distances, kLow), _mm_shuffle_ps(distances, distances, kHigh));
        } else {
            lanes.Inside(origin, _mm_shuffle_ps(planes, planes, kLow), _mm_shuffle_ps(planes, planes, kHigh));
        }
    }
};

#endif


// Inlined into the search, which calls it at every inner node.
__attribute__((always_inline)) inline void OctantExits(Vec3 boxMin, Vec3 boxMax, Vec3 origin, Vec3 direction,
                                                     float exits[8]) {
    const Vec3 centre = BoxCentre(boxMin, boxMax);
#if defined(__SSE2__)
    const AxisPlanes x(boxMin.x, centre.x, boxMax.x, origin.x, direction.x);
    const AxisPlanes y(boxMin.y, centre.y, boxMax.y, origin.y, direction.y);
    const AxisPlanes z(boxMin.z, centre.z, boxMax.z, origin.z, direction.z);
    // Children 0-3: x l h l h, y l l h h, z low; children 4-7: x h l h l, y h l l h, z high.
    SlabLanes first, second;
    x.Test<0, 1, 0, 1>(first);
    y.Test<0, 0, 1, 1>(first);
    z.Test<0, 0, 0, 0>(first);
    x.Test<1, 0, 1, 0>(second);
    y.Test<1, 0, 0, 1>(second);
    z.Test<1, 1, 1, 1>(second);
    first.Store(exits);
    second.Store(exits + 4);
#else
    for (int k = 0; k < 8; ++k) {
        const Octant o = kOctants[k];
        const Vec3 childMin{o.highX ? centre.x : boxMin.x, o.highY ? centre.y : boxMin.y, o.highZ ? centre.z : boxMin.z};
        const Vec3 childMax{o.highX ? boxMax.x : centre.x, o.highY ? boxMax.y : centre.y, o.highZ ? boxMax.z : centre.z};
        exits[k] = BoxExitDistance(childMin, childMax, origin, direction);
    }
#endif
}


// What a search keeps of its ray.
struct SearchRay {
    Vec3 origin;
    Vec3 direction;
    bool cull;
};

int32_t SearchLeaf(const COctree& tree, COctree::Leaf leaf, const SearchRay& ray, Vec3& hitPoint,
                   float& distance) {
    distance = kHuge;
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

int32_t SearchNode(const COctree& tree, COctree::NodeRef ref, Vec3 boxMin, Vec3 boxMax, const SearchRay& ray,
                   Vec3& hitPoint, float& distance) {
    if (COctree::IsLeaf(ref)) return SearchLeaf(tree, tree.leaf(ref), ray, hitPoint, distance);
    if (ref == COctree::kNoChild) return kNoFace;
    const COctree::InnerNode& node = tree.inner(ref);

    alignas(16) float exits[8];
    OctantExits(boxMin, boxMax, ray.origin, ray.direction, exits);
    // The children worth visiting, sorted by (exit, index): insertion keeps equal exits
    // in index order.
    int order[8];
    int count = 0;
    for (unsigned candidates = VisitableChildren(node, exits); candidates != 0; candidates &= candidates - 1) {
        const int k = __builtin_ctz(candidates);
        const float e = exits[k];
        int at = count++;
        while (at > 0 && exits[order[at - 1]] > e) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = k;
    }
    const Vec3 centre = BoxCentre(boxMin, boxMax);
    for (int i = 0; i < count; ++i) {
        const int k = order[i];
        const Octant o = kOctants[k];
        const Vec3 childMin{o.highX ? centre.x : boxMin.x, o.highY ? centre.y : boxMin.y, o.highZ ? centre.z : boxMin.z};
        const Vec3 childMax{o.highX ? boxMax.x : centre.x, o.highY ? boxMax.y : centre.y, o.highZ ? boxMax.z : centre.z};
        Vec3 h;
        float t;
        const int32_t found = SearchNode(tree, node.child[k], childMin, childMax, ray, h, t);
        if (found != kNoFace && t <= exits[k] + kExitSlack) {
            hitPoint = h;
            distance = t;
            return found;
        }
    }
    return kNoFace;
}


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
    OctantExits(boxMin, boxMax, origin, direction, exits);
}

int32_t FindNearestHit(const COctree& tree, const COctree::Node& node, Vec3 origin, Vec3 direction,
                       BackFaces backFaces, Vec3& hitPoint, float& distance) {
    const SearchRay ray{origin, direction, backFaces == BackFaces::Culled};
    return SearchNode(tree, node.ref, node.boxMin, node.boxMax, ray, hitPoint, distance);
}

int32_t FindFirstHit(const COctree& tree, Vec3 origin, Vec3 direction, BackFaces backFaces, Vec3& hitPoint,
                     float& distance) {
    if (BoxExitDistance(tree.rootMin(), tree.rootMax(), origin, direction) == kMiss) return kNoFace;
    const SearchRay ray{origin, direction, backFaces == BackFaces::Culled};
    return SearchNode(tree, tree.rootRef(), tree.rootMin(), tree.rootMax(), ray, hitPoint, distance);
}

} // namespace vistrel
