/*
 * Builds, empties and looks up the scene's records. A new scene starts with one material, so
 * material index 0 is valid before any file is read, but after ClearScene the material list is
 * empty until something refills it.
 */
#include "scene/Scene.h"

#include <cstring>

namespace vistrel {

Material DefaultMaterial() {
    Material material;
    material.name = "Default";
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 0.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 0.0f};
    const float specular[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    std::memcpy(material.ambient, ambient, sizeof ambient);
    std::memcpy(material.diffuse, diffuse, sizeof diffuse);
    std::memcpy(material.specular, specular, sizeof specular);
    return material;
}

Scene::Scene() { materials.push_back(DefaultMaterial()); }

MeshObject* Scene::objectAt(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(objects.size())) return nullptr;
    return objects[static_cast<size_t>(index)].get();
}

const Texture* Scene::textureOf(const MaterialMap& map) const {
    // A negative index, or one past the loaded textures, gives null, so callers test the pointer
    // instead of the index.
    if (map.textureIndex < 0 || map.textureIndex >= textureCount()) return nullptr;
    return &textures[static_cast<size_t>(map.textureIndex)];
}

void ClearScene(Scene& scene) {
    scene.textures.clear();
    scene.materials.clear();
    // Cleared before the objects go, because the list only borrows them and would dangle.
    scene.objectList = nullptr;
    scene.objects.clear(); // each object releases its mesh as it is destroyed
    scene.cameras.clear();
    scene.lights.clear();
    scene.octree.reset();
}

int64_t ActiveFaceCount(const Scene& scene) {
    int64_t faces = 0;
    for (const auto& object : scene.objects) faces += object->activeFaces;
    return faces;
}

void LinkObjectList(Scene& scene) {
    MeshObject* head = nullptr;
    for (const auto& object : scene.objects) {
        // Objects A, B, C end up as C -> B -> A -> null, with C as the head.
        object->next = head;
        head = object.get();
    }
    scene.objectList = head;
}

} // namespace vistrel
