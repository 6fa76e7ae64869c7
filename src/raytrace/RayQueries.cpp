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

int32_t SearchLeaf(const COctree& tree, const COctree::Node& leaf, Vec3 origin, Vec3 direction, bool cull,
                   Vec3& hitPoint, float& distance) {
    distance = kHuge;
    int32_t result = kNoFace;
    const int32_t* items = tree.itemsOf(leaf);
    for (int32_t i = 0; i < leaf.itemCount; ++i) {
        const int32_t face = items[i];
        if (IntersectTriangleWithin(tree.triangle(face), origin, direction, cull, kHitMargin, distance, hitPoint,
                                    distance))
            result = face;
    }
    return result;
}

int32_t SearchNode(const COctree& tree, int32_t nodeIndex, Vec3 origin, Vec3 direction, bool cull, Vec3& hitPoint,
                   float& distance) {
    const COctree::Node& node = tree.node(nodeIndex);
    if (node.itemCount != 0) return SearchLeaf(tree, node, origin, direction, cull, hitPoint, distance);
    if (node.childBlock == COctree::kNoNode) return kNoFace;
    const COctree::ChildBlock& block = tree.childBlock(node.childBlock);

    alignas(16) float exits[8];
    ChildExitDistances(block, origin, direction, exits);
    // The children worth visiting, sorted by (exit, index): insertion keeps equal exits
    // in index order.
    int order[8];
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        const float e = exits[k];
        if (block.child[k] == COctree::kNoNode || e == kMiss || !(e < kHuge)) continue;
        int at = count++;
        while (at > 0 && exits[order[at - 1]] > e) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = k;
    }
    for (int i = 0; i < count; ++i) {
        const int k = order[i];
        Vec3 h;
        float t;
        const int32_t found = SearchNode(tree, block.child[k], origin, direction, cull, h, t);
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

void ChildExitDistances(const COctree::ChildBlock& block, Vec3 origin, Vec3 direction, float exits[8]) {
#if defined(__SSE2__)
    const float* mins[3] = {block.minX, block.minY, block.minZ};
    const float* maxs[3] = {block.maxX, block.maxY, block.maxZ};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int half = 0; half < 8; half += 4) {
        __m128 tNear = _mm_set1_ps(-kHuge);
        __m128 tFar = _mm_set1_ps(kHuge);
        __m128 missed = _mm_setzero_ps();
        for (int k = 0; k < 3; ++k) {
            const __m128 lo = _mm_loadu_ps(mins[k] + half);
            const __m128 hi = _mm_loadu_ps(maxs[k] + half);
            const __m128 ok = _mm_set1_ps(o[k]);
            if (!ParallelAxis(d[k])) {
                const __m128 dk = _mm_set1_ps(d[k]);
                const __m128 t1 = _mm_div_ps(_mm_sub_ps(lo, ok), dk);
                const __m128 t2 = _mm_div_ps(_mm_sub_ps(hi, ok), dk);
                // Swapped only where t1 > t2 (a NaN pair stays as it is, as in the scalar test).
                const __m128 swap = _mm_cmpgt_ps(t1, t2);
                const __m128 entry = _mm_or_ps(_mm_and_ps(swap, t2), _mm_andnot_ps(swap, t1));
                const __m128 exit = _mm_or_ps(_mm_and_ps(swap, t1), _mm_andnot_ps(swap, t2));
                // max_ps(a, b) is a > b ? a : b, and min_ps(a, b) is a < b ? a : b: the
                // scalar test's "replace when beyond", NaN never taken.
                tNear = _mm_max_ps(entry, tNear);
                tFar = _mm_min_ps(exit, tFar);
                missed = _mm_or_ps(missed, _mm_cmpgt_ps(tNear, tFar));
                missed = _mm_or_ps(missed, _mm_cmplt_ps(tFar, _mm_set1_ps(kBehindMargin)));
            } else {
                missed = _mm_or_ps(missed, _mm_or_ps(_mm_cmplt_ps(ok, lo), _mm_cmpgt_ps(ok, hi)));
            }
        }
        const __m128 result = _mm_or_ps(_mm_and_ps(missed, _mm_set1_ps(kMiss)), _mm_andnot_ps(missed, tFar));
        _mm_storeu_ps(exits + half, result);
    }
#else
    for (int k = 0; k < 8; ++k)
        exits[k] = BoxExitDistance({block.minX[k], block.minY[k], block.minZ[k]},
                                   {block.maxX[k], block.maxY[k], block.maxZ[k]}, origin, direction);
#endif
    for (int k = 0; k < 8; ++k)
        if (block.child[k] == COctree::kNoNode) exits[k] = kMiss;
}

int32_t FindNearestHit(const COctree& tree, int32_t node, Vec3 origin, Vec3 direction, BackFaces backFaces,
                       Vec3& hitPoint, float& distance) {
    return SearchNode(tree, node, origin, direction, backFaces == BackFaces::Culled, hitPoint, distance);
}

int32_t FindFirstHit(const COctree& tree, Vec3 origin, Vec3 direction, BackFaces backFaces, Vec3& hitPoint,
                     float& distance) {
    const COctree::Node& root = tree.root();
    if (BoxExitDistance(root.boxMin, root.boxMax, origin, direction) == kMiss) return kNoFace;
    return FindNearestHit(tree, 0, origin, direction, backFaces, hitPoint, distance);
}

} // namespace vistrel
