#pragma once
// The scene: bounds, global lighting, cameras, lights, materials with their maps, the
// textures loaded for them, and the progressively refined meshes. Records refer to each
// other by index (a face's material, a map's texture, a split's object), never by address.

#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/Mesh.h"
#include "scene/SpatialIndex.h"
#include "scene/Texture.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrel {

struct Scene {
    std::vector<Material> materials; // one "Default" after construction
    std::vector<Camera> cameras;
    std::vector<Texture> textures;
    // The mesh objects in file order (entry 0 = the first object of the file); split
    // records name objects by their position here. Owns them.
    std::vector<std::unique_ptr<MeshObject>> objects;
    // The same objects linked through `next` in reverse file order (the object read
    // last first): the order of drawing and saving. Non-owning; see LinkObjectList.
    MeshObject* objectList = nullptr;
    std::vector<Light> lights;

    int32_t castShadows = 1;          // raytracer setting
    int32_t headlight = 1;            // raytracer setting: one white light at the eye
    int32_t textureInterpolation = 0; // raytracer setting
    Vec3 ambient{0.3f, 0.3f, 0.3f};
    Vec3 background{0.0f, 0.0f, 0.0f};
    Vec3 headlightPosition;           // the eye, copied at the start of a raytrace

    float size = 0.0f;                // length of the bounding-box diagonal
    Vec3 boundsMin;
    Vec3 boundsMax;
    Vec3 center;
    int32_t totalSplits = 0;          // announced by the file; the number received once it ends

    std::unique_ptr<SpatialIndex> octree; // null until the first raytrace builds it
    Camera view = FreshCamera();          // the current viewpoint, not one of `cameras`
    int32_t currentCamera = -1;           // the file camera the view came from, -1 = none

    Scene();

    int32_t materialCount() const { return static_cast<int32_t>(materials.size()); }
    int32_t cameraCount() const { return static_cast<int32_t>(cameras.size()); }
    int32_t textureCount() const { return static_cast<int32_t>(textures.size()); }
    int32_t objectCount() const { return static_cast<int32_t>(objects.size()); }
    int32_t lightCount() const { return static_cast<int32_t>(lights.size()); }

    // The object at a file position, or null when the index is out of range.
    MeshObject* objectAt(int64_t index) const;
    // The texture a map slot names, or null when its index names no loaded texture.
    const Texture* textureOf(const MaterialMap& map) const;
};

// Empties the scene before a new file is loaded: textures, materials (not even
// "Default" remains), objects, cameras, lights and the octree. Ambient, background,
// bounds, centre, size, view and currentCamera are kept.
void ClearScene(Scene& scene);

// Rebuilds objectList and every object's `next` from `objects` (last object first).
void LinkObjectList(Scene& scene);

// The faces the scene shows now, over every object.
int64_t ActiveFaceCount(const Scene& scene);

} // namespace vistrel
