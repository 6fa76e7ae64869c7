/*
 * Builds scenes for raytracer tests out of bare triangles. Quad turns a corner and two edges into
 * triangles, AddMesh turns triangles into an object the scene owns, and BuildShowcase combines
 * both with materials, a texture, lights and a camera. A triangle names its material by position
 * in scene.materials, so the order of that list and the numbers passed to Quad have to agree.
 */
#include "raytrace/RayScene.h"

#include <cstring>

namespace vistrel::testing {

MeshObject& AddMesh(Scene& scene, const std::vector<RayTriangle>& triangles, bool texCoords, int emptySlotEvery) {
    auto object = std::make_unique<MeshObject>();
    object->name = "mesh";
    object->hasTexCoords = texCoords ? 1 : 0;
    int sinceEmpty = 0;
    for (const RayTriangle& t : triangles) {
        // With emptySlotEvery 2 the slots run empty, f0, f1, empty, f2, f3. The index given to a
        // face below is its slot number, so it counts the empty slots too.
        if (emptySlotEvery > 0 && sinceEmpty++ % emptySlotEvery == 0) object->faces.resize(object->faces.size() + 1);
        const Vec3 corners[3] = {t.a, t.b, t.c};
        Vertex* vertices[3];
        for (int k = 0; k < 3; ++k) {
            Vertex& vertex = object->vertices.Append();
            vertex.index = object->vertexSlots() - 1;
            vertex.position = corners[k];
            object->texCoordOf(vertex)[0] = t.uv[k][0];
            object->texCoordOf(vertex)[1] = t.uv[k][1];
            // Kept while further corners are appended, so Append must leave earlier vertices where
            // they are.
            vertices[k] = &vertex;
        }
        Face& face = object->faces.Append();
        face.index = object->faceSlots() - 1;
        for (int k = 0; k < 3; ++k) face.vertices[k] = vertices[k];
        face.normal = FaceNormal(face);
        for (Vertex* vertex : vertices) vertex->normal = face.normal;
        object->faceMark(face).material = t.material;
        ++object->activeFaces;
        object->activeVertices += 3;
    }
    // Taken before the move: the object stays where it is on the heap and only its owner changes,
    // so the reference holds as long as the scene keeps the object.
    MeshObject& added = *object;
    scene.objects.push_back(std::move(object));
    LinkObjectList(scene);
    return added;
}

std::vector<RayTriangle> Quad(Vec3 corner, Vec3 u, Vec3 v, uint16_t material) {
    // Both halves go round the same way: u = (4, 0, 0) and v = (0, 0, 3) give each of them the
    // normal (0, -1, 0).
    RayTriangle first{corner, corner + u, corner + u + v, material, {{0, 0}, {1, 0}, {1, 1}}};
    RayTriangle second{corner, corner + u + v, corner + v, material, {{0, 0}, {1, 1}, {0, 1}}};
    return {first, second};
}

Material PlainMaterial(Vec3 diffuse) {
    Material material;
    material.name = "plain";
    material.diffuse[0] = diffuse.x;
    material.diffuse[1] = diffuse.y;
    material.diffuse[2] = diffuse.z;
    for (MaterialMap& map : material.maps) map.textureIndex = -1;
    return material;
}

void LookAt(Camera& camera, Vec3 eye, Vec3 target, Vec3 up) {
    camera.eye = eye;
    camera.target = target;
    camera.up = up;
    camera.fov = 45.0f;
    // Has to come last, after the fields it works from are set.
    UpdateFrame(camera);
}

// Expects a scene without textures, since the floor's textureIndex 0 must reach the checker
// appended here.
void BuildShowcase(Scene& scene) {
    scene.materials.clear();
    Material floor = PlainMaterial({0.8f, 0.8f, 0.8f});
    floor.ambient[0] = floor.ambient[1] = floor.ambient[2] = 0.3f;
    floor.maps[kMapTexture].textureIndex = 0;
    floor.maps[kMapTexture].uScale = 4.0f;
    floor.maps[kMapTexture].vScale = 4.0f;
    Material mirror = PlainMaterial({0.2f, 0.2f, 0.3f});
    mirror.reflection = 0.7f;
    mirror.specular[0] = mirror.specular[1] = mirror.specular[2] = 1.0f;
    mirror.shininess = 0.5f;
    mirror.shininessStrength = 0.8f;
    Material glass = PlainMaterial({0.6f, 0.9f, 0.6f});
    glass.transparency = 0.6f;
    glass.refraction = 1.3f;
    Material red = PlainMaterial({0.9f, 0.1f, 0.1f});
    red.ambient[0] = 0.2f;
    red.selfIllumination = 0.1f;
    scene.materials = {floor, mirror, glass, red};

    Texture checker;
    checker.width = checker.height = 2;
    checker.bytesPerPixel = 3;
    checker.pixels = {255, 255, 255, 40, 40, 200, 40, 40, 200, 255, 255, 255};
    scene.textures.push_back(checker);

    AddMesh(scene, Quad({-4, -4, 0}, {8, 0, 0}, {0, 8, 0}, 0), true);
    AddMesh(scene, Quad({-3, 2, 0}, {4, 0, 0}, {0, 0, 3}, 1));
    AddMesh(scene, Quad({-1, -1, 0}, {0, 1.5f, 0}, {0, 0, 2}, 2));
    std::vector<RayTriangle> block;
    for (auto q : {Quad({1, -1, 0}, {1, 0, 0}, {0, 0, 1}, 3), Quad({2, -1, 0}, {0, 1, 0}, {0, 0, 1}, 3),
                   Quad({1, -1, 1}, {1, 0, 0}, {0, 1, 0}, 3)})
        block.insert(block.end(), q.begin(), q.end());
    AddMesh(scene, block);

    Light omni;
    omni.color = {0.8f, 0.8f, 0.8f};
    omni.position = {3, -4, 6};
    Light spot;
    spot.type = kSpotLight;
    spot.color = {0.6f, 0.6f, 0.4f};
    spot.position = {-3, -3, 5};
    spot.target = {0, 0, 0};
    spot.direction = spot.target - spot.position;
    Normalize(spot.direction);
    // These are cosines, so the narrower cone has the larger value: about 14 degrees for the
    // hotspot against 26 for the falloff.
    spot.cosHotspot = 0.97f;
    spot.cosFalloff = 0.9f;
    scene.lights = {omni, spot};
    scene.ambient = {0.3f, 0.3f, 0.3f};
    scene.background = {0.1f, 0.1f, 0.25f};
    scene.headlight = 0;
    LookAt(scene.view, {2, -9, 4}, {0, 0, 0.5f});
}

} // namespace vistrel::testing
