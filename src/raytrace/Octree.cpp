// Building the octree: gathering the faces, the root box, the recursive split with its
// stop rule (see Octree.h for the rules), and the numbering of the faces by leaf.

#include "raytrace/Octree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <utility>

namespace vistrel {

namespace {

constexpr float kHuge = 1e20f;

const Material& FallbackMaterial() {
    static const Material material = DefaultMaterial();
    return material;
}

// Child k's box within its parent's.
void OctantBox(int k, Vec3 parentMin, Vec3 centre, Vec3 parentMax, Vec3& childMin, Vec3& childMax) {
    const Octant o = kOctants[k];
    childMin = {o.highX ? centre.x : parentMin.x, o.highY ? centre.y : parentMin.y, o.highZ ? centre.z : parentMin.z};
    childMax = {o.highX ? parentMax.x : centre.x, o.highY ? parentMax.y : centre.y, o.highZ ? parentMax.z : centre.z};
}

template <class T>
size_t BytesOf(const std::vector<T>& array) {
    return array.capacity() * sizeof(T);
}

bool HasFiniteCorners(const Face& face) {
    for (int k = 0; k < 3; ++k) {
        const Vec3 p = face.vertices[k]->position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

} // namespace

BoundingBox GetBounds(const Face& face) {
    BoundingBox box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
    for (int k = 0; k < 3; ++k) {
        const Vec3 p = face.vertices[k]->position;
        if (p.x < box.min.x) box.min.x = p.x;
        if (p.y < box.min.y) box.min.y = p.y;
        if (p.z < box.min.z) box.min.z = p.z;
        if (p.x > box.max.x) box.max.x = p.x;
        if (p.y > box.max.y) box.max.y = p.y;
        if (p.z > box.max.z) box.max.z = p.z;
    }
    return box;
}

Vec3 GetCentroid(const Face& face) {
    return (face.vertices[0]->position + face.vertices[1]->position + face.vertices[2]->position) / 3.0f;
}

COctree::Node COctree::NodeAt(NodeRef ref, Vec3 boxMin, Vec3 boxMax) const {
    Node node{boxMin, boxMax, ref, 0};
    if (IsLeaf(ref)) node.itemCount = leaf(ref).itemCount;
    return node;
}

COctree::Node COctree::child(const Node& node, int k) const {
    Vec3 childMin, childMax;
    OctantBox(k, node.boxMin, BoxCentre(node.boxMin, node.boxMax), node.boxMax, childMin, childMax);
    const NodeRef ref = node.ref >= 0 ? inner(node.ref).child[k] : kNoChild;
    return NodeAt(ref, childMin, childMax);
}

size_t COctree::memoryBytes() const {
    return BytesOf(inner_) + BytesOf(largeLeaves_) + BytesOf(items_) + BytesOf(triangles_) + BytesOf(faces_);
}

const int32_t* COctree::itemsOf(const Node& node) const {
    return node.leaf() ? items_.data() + leaf(node.ref).firstItem : nullptr;
}

// Fills a COctree. Each face's bounding box is computed once, not once per octant test.
// The face lists of the nodes on the way down share one scratch array: a node's
// children's lists are appended after its own and dropped once its subtree is built.
class OctreeBuilder {
public:
    OctreeBuilder(COctree& tree, int32_t leafCapacity, size_t memoryLimit)
        : tree_(tree), leafCapacity_(leafCapacity), memoryLimit_(memoryLimit) {}

    void GatherFaces(const Scene& scene) {
        size_t count = 0;
        for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next)
            count += static_cast<size_t>(object->activeFaces);
        faces_.reserve(count);
        bounds_.reserve(count);
        for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next) {
            for (const Face* face : object->faces.presentElements()) {
                // A corner at infinity or NaN would make the root's centre NaN, and with
                // it every octant test false: no ray could meet any face of the scene.
                // Such a face cannot be met anyway; it is left out.
                if (!HasFiniteCorners(*face)) continue;
                const uint16_t materialIndex = object->faceMark(*face).material;
                const Material* material = materialIndex < scene.materials.size() ? &scene.materials[materialIndex]
                                                                                   : &FallbackMaterial();
                faces_.push_back({face, object, material});
                bounds_.push_back(GetBounds(*face));
            }
        }
        CheckMemory();
    }

    void Build(int32_t maxDepth) {
        maxDepth_ = maxDepth;
        // The merge replaces a bound only when the face's value is beyond it, so a NaN
        // corner is never taken; std::min and std::max keep their first argument then.
        Vec3 boxMin{kHuge, kHuge, kHuge}, boxMax{-kHuge, -kHuge, -kHuge};
        for (const BoundingBox& b : bounds_) {
            boxMin = {std::min(boxMin.x, b.min.x), std::min(boxMin.y, b.min.y), std::min(boxMin.z, b.min.z)};
            boxMax = {std::max(boxMax.x, b.max.x), std::max(boxMax.y, b.max.y), std::max(boxMax.z, b.max.z)};
        }
        tree_.rootMin_ = boxMin;
        tree_.rootMax_ = boxMax;
        if (faces_.empty()) return; // the root stays a node without faces or children
        scratch_.resize(faces_.size());
        for (size_t i = 0; i < scratch_.size(); ++i) scratch_[i] = static_cast<int32_t>(i);
        tree_.rootRef_ = Subdivide(0, scratch_.size(), boxMin, boxMax, maxDepth);
        NumberFacesByLeaf();
    }

private:
    COctree::NodeRef MakeLeaf(size_t first, size_t count) {
        constexpr size_t kPackedFirstLimit = (size_t{1} << 27) - 1;
        const size_t listStart = tree_.items_.size();
        // Face lists are indexed by int32: a tree that needs more entries cannot be built.
        if (listStart + count > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
        uint32_t packed;
        if (count <= 15 && listStart < kPackedFirstLimit) {
            packed = static_cast<uint32_t>(listStart << 4 | count);
        } else {
            if (tree_.largeLeaves_.size() >= kPackedFirstLimit) throw std::bad_alloc(); // no reference left for it
            packed = static_cast<uint32_t>(tree_.largeLeaves_.size() << 4);
            tree_.largeLeaves_.push_back({static_cast<int32_t>(listStart), static_cast<int32_t>(count)});
        }
        const COctree::NodeRef ref = -1 - static_cast<COctree::NodeRef>(packed);
        ++tree_.leafCount_;
        tree_.items_.insert(tree_.items_.end(), scratch_.begin() + static_cast<ptrdiff_t>(first),
                            scratch_.begin() + static_cast<ptrdiff_t>(first + count));
        CheckMemory();
        return ref;
    }

    // The node over scratch_[first, first + count) with the given box.
    COctree::NodeRef Subdivide(size_t first, size_t count, Vec3 boxMin, Vec3 boxMax, int32_t depthBudget) {
        if (depthBudget < 1 || static_cast<int64_t>(count) <= leafCapacity_) return MakeLeaf(first, count);
        const Vec3 centre = BoxCentre(boxMin, boxMax);

        // Which halves of each axis a face's box touches (closed intervals), then the
        // faces of each child, appended to the scratch array child by child.
        const size_t listsStart = scratch_.size();
        size_t childFirst[8], childCount[8];
        touched_.resize(std::max(touched_.size(), count));
        for (size_t i = 0; i < count; ++i) {
            const BoundingBox& b = bounds_[static_cast<size_t>(scratch_[first + i])];
            const bool lowX = b.min.x <= centre.x && b.max.x >= boxMin.x, highX = b.min.x <= boxMax.x && b.max.x >= centre.x;
            const bool lowY = b.min.y <= centre.y && b.max.y >= boxMin.y, highY = b.min.y <= boxMax.y && b.max.y >= centre.y;
            const bool lowZ = b.min.z <= centre.z && b.max.z >= boxMin.z, highZ = b.min.z <= boxMax.z && b.max.z >= centre.z;
            uint8_t mask = 0;
            for (int k = 0; k < 8; ++k) {
                const Octant o = kOctants[k];
                if ((o.highX ? highX : lowX) && (o.highY ? highY : lowY) && (o.highZ ? highZ : lowZ))
                    mask = static_cast<uint8_t>(mask | (1u << k));
            }
            touched_[i] = mask;
        }
        size_t total = 0;
        for (int k = 0; k < 8; ++k) {
            childFirst[k] = scratch_.size();
            for (size_t i = 0; i < count; ++i)
                if (touched_[i] & (1u << k)) {
                    const int32_t face = scratch_[first + i]; // a copy: the push may move the array
                    scratch_.push_back(face);
                }
            childCount[k] = scratch_.size() - childFirst[k];
            total += childCount[k];
        }
        const bool splitFurther = total < 2 * count;

        const COctree::NodeRef self = static_cast<COctree::NodeRef>(tree_.inner_.size());
        tree_.inner_.emplace_back();
        CheckMemory();
        tree_.innerDepth_ = std::max(tree_.innerDepth_, maxDepth_ - depthBudget + 1);
        for (int k = 0; k < 8; ++k) {
            COctree::NodeRef child = COctree::kNoChild;
            if (childCount[k] > 0) {
                Vec3 childMin, childMax;
                OctantBox(k, boxMin, centre, boxMax, childMin, childMax);
                child = splitFurther ? Subdivide(childFirst[k], childCount[k], childMin, childMax, depthBudget - 1)
                                     : MakeLeaf(childFirst[k], childCount[k]);
            }
            tree_.inner_[static_cast<size_t>(self)].child[k] = child;
        }
        scratch_.resize(listsStart);
        return self;
    }

    // Renumbers the faces in the order the leaves (depth first) first list them.
    void NumberFacesByLeaf() {
        std::vector<int32_t> newIndex(faces_.size(), -1);
        int32_t next = 0;
        for (int32_t& item : tree_.items_) {
            int32_t& number = newIndex[static_cast<size_t>(item)];
            if (number < 0) number = next++;
            item = number;
        }
        tree_.faces_.resize(static_cast<size_t>(next));
        tree_.triangles_.resize(static_cast<size_t>(next));
        CheckMemory(BytesOf(newIndex));
        for (size_t old = 0; old < faces_.size(); ++old) {
            const int32_t number = newIndex[old];
            if (number < 0) continue; // in no leaf: a face whose box has a NaN corner
            tree_.faces_[static_cast<size_t>(number)] = faces_[old];
            tree_.triangles_[static_cast<size_t>(number)] = MakeTriangleRecord(*faces_[old].face);
        }
    }

    // Gives up (as a failed allocation does) once the tree and the working arrays, with
    // `extra` bytes more, hold more than the limit.
    void CheckMemory(size_t extra = 0) const {
        const size_t held = tree_.memoryBytes() + BytesOf(faces_) + BytesOf(bounds_) + BytesOf(scratch_) +
                            BytesOf(touched_) + extra;
        if (held > memoryLimit_) throw std::bad_alloc();
    }

    COctree& tree_;
    int32_t leafCapacity_;
    size_t memoryLimit_;
    int32_t maxDepth_ = 0;
    std::vector<OctreeFace> faces_;
    std::vector<BoundingBox> bounds_;
    std::vector<int32_t> scratch_;
    std::vector<uint8_t> touched_;
};

bool BuildOctree(Scene& scene, int32_t leafCapacity, int32_t maxDepth, size_t memoryLimit) {
    scene.octree.reset();
    try {
        auto tree = std::make_unique<COctree>();
        OctreeBuilder builder(*tree, leafCapacity, memoryLimit);
        builder.GatherFaces(scene);
        builder.Build(maxDepth);
        scene.octree = std::move(tree);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const COctree* OctreeOf(const Scene& scene) { return static_cast<const COctree*>(scene.octree.get()); }

} // namespace vistrel
