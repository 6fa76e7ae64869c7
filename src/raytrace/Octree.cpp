// Building the octree: gathering the faces, the root box, and the recursive split with
// its stop rule (see Octree.h for the rules).

#include "raytrace/Octree.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vistrel {

namespace {

constexpr float kHuge = 1e20f;

// The octant of child k: for each axis, whether it is the high half.
struct Octant {
    bool highX, highY, highZ;
};
constexpr Octant kOctants[8] = {
    {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false},
    {true, true, true},    {false, false, true}, {true, false, true},  {false, true, true},
};

const Material& FallbackMaterial() {
    static const Material material = DefaultMaterial();
    return material;
}

// Whether two closed boxes touch or overlap on all three axes.
bool Touches(const BoundingBox& item, Vec3 boxMin, Vec3 boxMax) {
    return item.min.x <= boxMax.x && item.max.x >= boxMin.x && item.min.y <= boxMax.y && item.max.y >= boxMin.y &&
           item.min.z <= boxMax.z && item.max.z >= boxMin.z;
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

// Fills a COctree. Each face's bounding box is computed once, not once per octant test.
class OctreeBuilder {
public:
    OctreeBuilder(COctree& tree, int32_t leafCapacity) : tree_(tree), leafCapacity_(leafCapacity) {}

    void GatherFaces(const Scene& scene) {
        size_t count = 0;
        for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next)
            count += static_cast<size_t>(object->activeFaces);
        tree_.faces_.reserve(count);
        tree_.triangles_.reserve(count);
        bounds_.reserve(count);
        for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next) {
            for (const Face* face : object->faces.presentElements()) {
                const uint16_t materialIndex = object->faceMark(*face).material;
                const Material* material = materialIndex < scene.materials.size() ? &scene.materials[materialIndex]
                                                                                   : &FallbackMaterial();
                tree_.faces_.push_back({face, object, material});
                tree_.triangles_.push_back(MakeTriangleRecord(*face));
                bounds_.push_back(GetBounds(*face));
            }
        }
    }

    void Build(int32_t maxDepth) {
        std::vector<int32_t> all(tree_.faces_.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
        Vec3 boxMin{kHuge, kHuge, kHuge}, boxMax{-kHuge, -kHuge, -kHuge};
        for (const BoundingBox& b : bounds_) {
            boxMin = {std::min(boxMin.x, b.min.x), std::min(boxMin.y, b.min.y), std::min(boxMin.z, b.min.z)};
            boxMax = {std::max(boxMax.x, b.max.x), std::max(boxMax.y, b.max.y), std::max(boxMax.z, b.max.z)};
        }
        // The merge replaces a bound only when the item's value is beyond it; min/max
        // above do the same for ordinary values, and a NaN corner is never taken there
        // either (std::min(a, NaN) keeps a).
        tree_.nodes_.push_back({boxMin, boxMax});
        Subdivide(0, std::move(all), maxDepth);
    }

private:
    void MakeLeaf(int32_t node, const std::vector<int32_t>& faces) {
        COctree::Node& leaf = tree_.nodes_[static_cast<size_t>(node)];
        leaf.firstItem = static_cast<int32_t>(tree_.items_.size());
        leaf.itemCount = static_cast<int32_t>(faces.size());
        tree_.items_.insert(tree_.items_.end(), faces.begin(), faces.end());
    }

    void Subdivide(int32_t node, std::vector<int32_t> faces, int32_t depthBudget) {
        if (depthBudget < 1 || static_cast<int64_t>(faces.size()) <= leafCapacity_) {
            MakeLeaf(node, faces);
            return;
        }
        const Vec3 parentMin = tree_.nodes_[static_cast<size_t>(node)].boxMin;
        const Vec3 parentMax = tree_.nodes_[static_cast<size_t>(node)].boxMax;
        const Vec3 centre = (parentMin + parentMax) / 2.0f;

        std::vector<int32_t> childFaces[8];
        Vec3 childMin[8], childMax[8];
        for (int k = 0; k < 8; ++k) {
            const Octant o = kOctants[k];
            childMin[k] = {o.highX ? centre.x : parentMin.x, o.highY ? centre.y : parentMin.y,
                           o.highZ ? centre.z : parentMin.z};
            childMax[k] = {o.highX ? parentMax.x : centre.x, o.highY ? parentMax.y : centre.y,
                           o.highZ ? parentMax.z : centre.z};
        }
        for (const int32_t face : faces) {
            const BoundingBox& b = bounds_[static_cast<size_t>(face)];
            for (int k = 0; k < 8; ++k)
                if (Touches(b, childMin[k], childMax[k])) childFaces[k].push_back(face);
        }
        size_t total = 0;
        for (const auto& list : childFaces) total += list.size();
        const bool splitFurther = total < 2 * faces.size();
        std::vector<int32_t>().swap(faces);

        const int32_t block = static_cast<int32_t>(tree_.childBlocks_.size());
        tree_.childBlocks_.emplace_back();
        tree_.nodes_[static_cast<size_t>(node)].childBlock = block;
        for (int k = 0; k < 8; ++k) {
            COctree::ChildBlock& children = tree_.childBlocks_[static_cast<size_t>(block)];
            children.minX[k] = childMin[k].x;
            children.minY[k] = childMin[k].y;
            children.minZ[k] = childMin[k].z;
            children.maxX[k] = childMax[k].x;
            children.maxY[k] = childMax[k].y;
            children.maxZ[k] = childMax[k].z;
            children.child[k] = COctree::kNoNode;
            if (childFaces[k].empty()) continue;
            const int32_t child = static_cast<int32_t>(tree_.nodes_.size());
            tree_.nodes_.push_back({childMin[k], childMax[k]});
            children.child[k] = child;
        }
        // Children are created first and then split in index order, each subtree in full.
        for (int k = 0; k < 8; ++k) {
            const int32_t child = tree_.childBlocks_[static_cast<size_t>(block)].child[k];
            if (child == COctree::kNoNode) continue;
            if (splitFurther) Subdivide(child, std::move(childFaces[k]), depthBudget - 1);
            else MakeLeaf(child, childFaces[k]);
            std::vector<int32_t>().swap(childFaces[k]);
        }
    }

    COctree& tree_;
    int32_t leafCapacity_;
    std::vector<BoundingBox> bounds_;
};

bool BuildOctree(Scene& scene, int32_t leafCapacity, int32_t maxDepth) {
    scene.octree.reset();
    try {
        auto tree = std::make_unique<COctree>();
        OctreeBuilder builder(*tree, leafCapacity);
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
