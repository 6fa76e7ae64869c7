#pragma once
// The octree over every present face of a scene, which all ray queries search.
//
// Built once per scene by BuildOctree and owned by the scene (Scene::octree), which frees
// it with the geometry. The build follows a fixed rule set, observable through the
// queries' tie-breaking, so it is spelt out here:
// - The root's box is the union of the faces' bounding boxes (inverted, 1e20 .. -1e20,
//   when there are none). Every other box is exactly one octant of its parent's.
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
// The tree is stored flat: nodes in an array, the boxes of a node's children side by
// side (one axis bound of all eight in a row), and the face lists as indices into one
// table of TriangleRecords, so a search reads few cache lines.

#include "raytrace/TriangleRecord.h"
#include "scene/Material.h"
#include "scene/Mesh.h"
#include "scene/Scene.h"
#include "scene/SpatialIndex.h"
#include "scene/Vec3.h"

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

class COctree final : public SpatialIndex {
public:
    static constexpr int32_t kNoNode = -1;

    struct Node {
        Vec3 boxMin;
        Vec3 boxMax;
        int32_t firstItem = 0;      // into items(); meaningful when itemCount > 0
        int32_t itemCount = 0;      // > 0: a leaf
        int32_t childBlock = kNoNode; // into childBlocks(); kNoNode for a node without children
    };

    // The eight children of an inner node: their boxes, one bound of all eight in a row,
    // and their node indices (kNoNode for an octant without faces).
    struct alignas(64) ChildBlock {
        float minX[8], minY[8], minZ[8];
        float maxX[8], maxY[8], maxZ[8];
        int32_t child[8];
    };

    const Node& root() const { return nodes_[0]; }
    const Node& node(int32_t index) const { return nodes_[static_cast<size_t>(index)]; }
    int32_t nodeCount() const { return static_cast<int32_t>(nodes_.size()); }
    // Child k of a node, or kNoNode.
    int32_t childOf(const Node& node, int k) const {
        return node.childBlock == kNoNode ? kNoNode : childBlocks_[static_cast<size_t>(node.childBlock)].child[k];
    }
    const ChildBlock& childBlock(int32_t index) const { return childBlocks_[static_cast<size_t>(index)]; }
    // The face indices of a leaf, in the order they were added.
    const int32_t* itemsOf(const Node& node) const { return items_.data() + node.firstItem; }

    const TriangleRecord& triangle(int32_t face) const { return triangles_[static_cast<size_t>(face)]; }
    const OctreeFace& face(int32_t face) const { return faces_[static_cast<size_t>(face)]; }
    int32_t faceCount() const { return static_cast<int32_t>(faces_.size()); }

private:
    friend class OctreeBuilder;
    std::vector<Node> nodes_;
    std::vector<ChildBlock> childBlocks_;
    std::vector<int32_t> items_;
    std::vector<TriangleRecord> triangles_;
    std::vector<OctreeFace> faces_;
};

// Builds the tree over all present faces of the scene's objects (objectList order, then
// slot order) and stores it in scene.octree, replacing any tree there. A face whose
// material index names no material is shaded with the "Default" material. The render
// driver passes leafCapacity 5 and maxDepth 11. Returns false, leaving scene.octree
// null, when memory runs out: no partial tree is ever stored.
bool BuildOctree(Scene& scene, int32_t leafCapacity, int32_t maxDepth);

// The scene's tree, or null when none has been built.
const COctree* OctreeOf(const Scene& scene);

} // namespace vistrel
