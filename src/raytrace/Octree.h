#pragma once
// The octree over every present face of a scene, which all ray queries search.
//
// Built once per scene by BuildOctree and owned by the scene (Scene::octree), which frees
// it with the geometry. The build follows a fixed rule set, observable through the
// queries' tie-breaking, so it is spelt out here:
// - The root's box is the union of the faces' bounding boxes (inverted, 1e20 .. -1e20,
//   when there are none). Every other box is exactly one octant of its parent's, split
//   at the centre (boxMin + boxMax) / 2.
// - A node with more than `leafCapacity` faces and a depth budget of at least 1 splits:
//   each face goes to every octant its bounding box touches or overlaps (closed
//   intervals), empty octants get no child, and the node keeps no faces.
// - The children split further (budget - 1, in child order) only when together they hold
//   fewer than twice the faces of their parent; otherwise they all stay leaves.
// - Child k covers these halves of its parent (low = boxMin to the centre):
//     k: 0 1 2 3 4 5 6 7
//     x: l h l h h l h l
//     y: l l h h h l l h
//     z: l l l l h h h h
//   Children 4 to 7 are not a bit pattern of the halves. Ties in a search go to the
//   lower child index, so the order matters.
//
// A node with faces is a leaf; one without is searched through its children only.
//
// Storage, laid out for the search: an inner node is just its eight child references
// (32 bytes); its box is known on the way down, since a child's box is an octant of its
// parent's, and the search recomputes each centre with the build's own arithmetic. A
// leaf is a range of a list of face indices. The faces are numbered in the order the
// leaves first list them, depth first, so a search reads neighbouring faces from
// neighbouring memory; each leaf lists its faces in the order they were added.

#include "raytrace/TriangleRecord.h"
#include "scene/Material.h"
#include "scene/Mesh.h"
#include "scene/Scene.h"
#include "scene/SpatialIndex.h"
#include "scene/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vistrel {

struct BoundingBox {
    Vec3 min;
    Vec3 max;
};

// The box of the face's three corner positions.
BoundingBox GetBounds(const Face& face);
// (p0 + p1 + p2) / 3 of the corner positions.
Vec3 GetCentroid(const Face& face);

// The scene-side facts of a face the shading needs beside its geometry.
struct OctreeFace {
    const Face* face = nullptr;
    const MeshObject* owner = nullptr;   // the object the face belongs to
    const Material* material = nullptr;  // never null (see BuildOctree)
};

// Child k of a parent box: per axis, whether it is the high half.
struct Octant {
    bool highX, highY, highZ;
};
inline constexpr Octant kOctants[8] = {
    {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
    {true, true, true},    {false, false, true}, {true, false, true},  {false, true, true},
};

// The split point of a box, as the build computes it.
inline Vec3 BoxCentre(Vec3 boxMin, Vec3 boxMax) { return (boxMin + boxMax) / 2.0f; }

class COctree final : public SpatialIndex {
public:
    // A reference to a node: >= 0 an inner node, kNoChild none, otherwise a leaf: -1 -
    // (first << 4 | count) for a leaf of 1 to 15 faces whose list starts at `first`
    // (below 2^27), read without a further lookup; -1 - (index << 4) for any other,
    // whose range is entry `index` of a table.
    using NodeRef = int32_t;
    static constexpr NodeRef kNoChild = INT32_MIN;
    static bool IsLeaf(NodeRef ref) { return ref < 0 && ref != kNoChild; }

    struct alignas(32) InnerNode {
        NodeRef child[8];
    };
    struct Leaf {
        int32_t firstItem = 0;
        int32_t itemCount = 0;
    };

    // A node with its box, as tests and tools look at the tree.
    struct Node {
        Vec3 boxMin;
        Vec3 boxMax;
        NodeRef ref = kNoChild; // kNoChild: the root of a tree without faces
        int32_t itemCount = 0;  // > 0 for a leaf
        bool leaf() const { return IsLeaf(ref); }
    };

    Node root() const { return NodeAt(rootRef_, rootMin_, rootMax_); }
    // Child k of a node; its ref is kNoChild where the octant has none.
    Node child(const Node& node, int k) const;
    // The face indices of a leaf, in the order they were added.
    const int32_t* itemsOf(const Node& node) const;
    int32_t innerNodeCount() const { return static_cast<int32_t>(inner_.size()); }
    int32_t leafCount() const { return leafCount_; }
    // The most inner nodes on a path from the root down (0 for a root leaf).
    int32_t innerDepth() const { return innerDepth_; }

    // For the search.
    NodeRef rootRef() const { return rootRef_; }
    Vec3 rootMin() const { return rootMin_; }
    Vec3 rootMax() const { return rootMax_; }
    const InnerNode& inner(NodeRef ref) const { return inner_[static_cast<size_t>(ref)]; }
    Leaf leaf(NodeRef ref) const {
        const uint32_t packed = static_cast<uint32_t>(-1 - ref);
        const int32_t count = static_cast<int32_t>(packed & 15u);
        if (count != 0) return {static_cast<int32_t>(packed >> 4), count};
        return largeLeaves_[packed >> 4];
    }
    const int32_t* items() const { return items_.data(); }

    const TriangleRecord& triangle(int32_t face) const { return triangles_[static_cast<size_t>(face)]; }
    const OctreeFace& face(int32_t face) const { return faces_[static_cast<size_t>(face)]; }
    int32_t faceCount() const { return static_cast<int32_t>(faces_.size()); }

    // The bytes the tree's arrays hold.
    size_t memoryBytes() const;

private:
    friend class OctreeBuilder;
    Node NodeAt(NodeRef ref, Vec3 boxMin, Vec3 boxMax) const;

    NodeRef rootRef_ = kNoChild;
    Vec3 rootMin_;
    Vec3 rootMax_;
    std::vector<InnerNode> inner_;
    std::vector<Leaf> largeLeaves_; // the leaves a reference cannot hold
    int32_t leafCount_ = 0;
    int32_t innerDepth_ = 0;
    std::vector<int32_t> items_;
    std::vector<TriangleRecord> triangles_;
    std::vector<OctreeFace> faces_;
};

// Builds the tree over all present faces of the scene's objects (objectList order, then
// slot order) and stores it in scene.octree, replacing any tree there. A face whose
// material index names no material is shaded with the "Default" material; a face with
// a corner at infinity or NaN is left out (it would hide every other face). The render
// driver passes leafCapacity 5 and maxDepth 11. Returns false, leaving scene.octree
// null, when memory runs out: no partial tree is ever stored. The build also gives up
// as soon as its tree and working arrays together hold more than `memoryLimit` bytes.
inline constexpr size_t kNoOctreeMemoryLimit = SIZE_MAX;
bool BuildOctree(Scene& scene, int32_t leafCapacity, int32_t maxDepth, size_t memoryLimit = kNoOctreeMemoryLimit);

// The scene's tree, or null when none has been built.
const COctree* OctreeOf(const Scene& scene);

} // namespace vistrel
