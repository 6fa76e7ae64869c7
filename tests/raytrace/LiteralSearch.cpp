// The octree search read literally (see LiteralSearch.h).

#include "raytrace/LiteralSearch.h"

#include "raytrace/FaceIntersection.h"
#include "raytrace/RayQueries.h"

namespace vistrel::testing {

// Finds the nearest face a ray hits below a node, returning its index or kNoFace. A leaf scans its
// own faces; an inner node recurses into its children in turn and stops at the first acceptable
// hit. The node's own box is not tested here, only its children's.
int32_t LiteralSearch(const COctree& tree, const COctree::Node& node, Vec3 o, Vec3 d, Vec3& hitPoint,
                      float& distance) {
    if (node.itemCount != 0) {
        distance = 1e20f;
        int32_t result = kNoFace;
        for (int32_t i = 0; i < node.itemCount; ++i) {
            const int32_t face = tree.itemsOf(node)[i];
            Vec3 h;
            float t;
            // The strict comparison keeps the first listed of two faces at equal distance.
            if (Intersect(*tree.face(face).face, o, d, h, t) && t < distance && t > 0.01f) {
                result = face;
                distance = t;
                hitPoint = h;
            }
        }
        return result;
    }
    if (node.ref == COctree::kNoChild) return kNoFace;
    COctree::Node children[8];
    float exits[8];
    for (int k = 0; k < 8; ++k) {
        children[k] = tree.child(node, k);
        exits[k] = children[k].ref == COctree::kNoChild ? -1.0f
                                                         : BoxExitDistance(children[k].boxMin, children[k].boxMax, o, d);
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        int best = -1;
        float bestExit = 1e20f;
        // Only exactly -1 rules a child out; an exit of -0.0005 still qualifies.
        for (int k = 0; k < 8; ++k)
            if (children[k].ref != COctree::kNoChild && exits[k] != -1.0f && exits[k] < bestExit) {
                best = k;
                bestExit = exits[k];
            }
        if (best < 0) continue;
        Vec3 h;
        float t;
        const int32_t found = LiteralSearch(tree, children[best], o, d, h, t);
        // A face listed in several leaves may be hit outside this child: with exit 4, a hit at 5
        // is turned down and another child tried.
        if (found != kNoFace && t <= exits[best] + 0.001f) {
            hitPoint = h;
            distance = t;
            return found;
        }
        exits[best] = -1.0f;
    }
    return kNoFace;
}


} // namespace vistrel::testing
