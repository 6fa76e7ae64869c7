/*
 * Fills a scene with one rippled, textured sheet of triangles and can write the scene's first
 * object out as PLY. BuildWavyGrid runs the steps in a fixed order: vertices first, because faces
 * look their corners up by slot number; then faces; then the counts and normals, which need both
 * lists complete. The checker texture and the view follow once the mesh stands. The scene must
 * already hold a material, since the texture is attached to material 0.
 */
#include "GeneratedMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace vistrel::bench {

namespace {

// The sheet spans -2..2 in x and -1..1 in z, so 200 x 100 cells come out square, 0.02 on a side.
constexpr float kHalfWidth = 2.0f;
constexpr float kHalfHeight = 1.0f;

// Height stays within 0.08 of zero. FrameScene's y bounds of 0.1 rely on that, so a higher wave
// needs wider bounds there.
float Wave(float x, float z) { return 0.08f * std::sin(9.0f * x) * std::cos(7.0f * z); }

// Face normals from the corners, vertex normals as the average of the faces around each.
void ComputeNormals(MeshObject& object) {
    // Adds onto whatever the vertex normals already hold, so it is meant to run once per object.
    // The sum is not divided by the number of faces, because Normalize drops the length anyway.
    for (Face* face : object.faces) {
        face->normal = FaceNormal(*face);
        for (Vertex* corner : face->vertices) corner->normal += face->normal;
    }
    for (Vertex* vertex : object.vertices) Normalize(vertex->normal);
}

// Front view on the bounds, through the same SetView the control uses.
void FrameScene(Scene& scene, ViewState& viewState) {
    scene.boundsMin = {-kHalfWidth, -0.1f, -kHalfHeight};
    scene.boundsMax = {kHalfWidth, 0.1f, kHalfHeight};
    scene.center = (scene.boundsMin + scene.boundsMax) / 2.0f;
    // The size is the diagonal of the bounds: (4, 0.2, 2) gives about 4.48.
    scene.size = Length(scene.boundsMax - scene.boundsMin);
    SetView(scene, viewState, {0.0f, -4.2f, 0.6f}, scene.center);
}

// Expects no texture in the scene yet: the map refers to index 0, which is where push_back puts
// this one only when the list is empty.
void AddCheckerTexture(Scene& scene) {
    Texture texture;
    texture.name = "checker.wlm";
    texture.width = texture.height = texture.glWidth = texture.glHeight = 64;
    texture.bytesPerPixel = 3;
    texture.glPixels.resize(64 * 64 * 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Squares are 8 texels wide, 8 to a side. Texel (8, 0) sums to 1 and is dark, (8, 8)
            // sums to 2 and is light.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* texel = &texture.glPixels[static_cast<size_t>((y * 64 + x) * 3)];
            texel[0] = light ? 230 : 40;
            texel[1] = light ? 200 : 90;
            texel[2] = light ? 120 : 160;
        }
    }
    texture.pixels = texture.glPixels;
    texture.MarkGlCopyChanged(); // its GL copy is made here rather than by Resample
    scene.textures.push_back(std::move(texture));
    MaterialMap& map = scene.materials[0].maps[kMapTexture];
    std::strcpy(map.fileName, "checker.wlm");
    map.uScale = 8.0f;
    map.vScale = 4.0f;
    map.textureIndex = 0;
}

Vertex* NewVertex(MeshObject& object, Vec3 position, float u, float v) {
    Vertex& vertex = object.vertices.Append();
    vertex.position = position;
    // The slot just appended, counted from zero. WritePly writes these indices as the corner
    // numbers.
    vertex.index = object.vertexSlots() - 1;
    object.texCoordOf(vertex)[0] = u;
    object.texCoordOf(vertex)[1] = v;
    return &vertex;
}

// Takes vertex slot numbers but stores pointers, so all three vertices must have been appended
// before.
void NewFace(MeshObject& object, int a, int b, int c) {
    Face& face = object.faces.Append();
    face.vertices[0] = object.vertices[static_cast<size_t>(a)];
    face.vertices[1] = object.vertices[static_cast<size_t>(b)];
    face.vertices[2] = object.vertices[static_cast<size_t>(c)];
    face.index = object.faceSlots() - 1;
}

// The object sits behind a unique_ptr, so the returned reference stays valid if the object list
// grows later.
MeshObject& NewObject(Scene& scene) {
    scene.objects.push_back(std::make_unique<MeshObject>());
    LinkObjectList(scene);
    return *scene.objects.back();
}

// Counts every slot as active, so it belongs after the last append.
void Finish(MeshObject& object) {
    object.activeVertices = object.vertexSlots();
    object.activeFaces = object.faceSlots();
    ComputeNormals(object);
}

} // namespace

// Both cell counts must be at least 1, as they divide below. 200 x 100 cells give 201 * 101 =
// 20,301 vertices and 40,000 faces.
void BuildWavyGrid(Scene& scene, ViewState& viewState, int cellsU, int cellsV) {
    MeshObject& object = NewObject(scene);
    object.name = "wavy grid";
    object.hasTexCoords = 1;
    object.vertices.reserve(static_cast<size_t>(cellsU + 1) * static_cast<size_t>(cellsV + 1));
    object.faces.reserve(static_cast<size_t>(cellsU) * static_cast<size_t>(cellsV) * 2);
    for (int j = 0; j <= cellsV; ++j) {
        for (int i = 0; i <= cellsU; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cellsU);
            const float v = static_cast<float>(j) / static_cast<float>(cellsV);
            const float x = (2.0f * u - 1.0f) * kHalfWidth;
            const float z = (2.0f * v - 1.0f) * kHalfHeight;
            NewVertex(object, {x, Wave(x, z), z}, u, v);
        }
    }
    // One more vertex than cells per row. With 200 cells, the first cell of the second row has a =
    // 201 and the faces (201, 202, 403) and (201, 403, 402), sharing the diagonal 201-403.
    const int row = cellsU + 1;
    for (int j = 0; j < cellsV; ++j) {
        for (int i = 0; i < cellsU; ++i) {
            const int a = j * row + i;
            NewFace(object, a, a + 1, a + row + 1); // counter-clockwise seen from -Y
            NewFace(object, a, a + row + 1, a + row);
        }
    }
    Finish(object);
    AddCheckerTexture(scene);
    FrameScene(scene, viewState);
}

// Needs at least one object and no empty slots, since the header counts slots and each one is
// dereferenced. Numbers go out in the machine's own byte order, which matches the header on
// little-endian hosts.
bool WritePly(const Scene& scene, const std::string& path) {
    const MeshObject& object = *scene.objects.front();
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\n"
        << "element vertex " << object.vertexSlots() << "\nproperty float x\nproperty float y\nproperty float z\n"
        << "element face " << object.faceSlots() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& vertex : object.vertices) out.write(reinterpret_cast<const char*>(&vertex->position), 12);
    for (const auto& face : object.faces) {
        const char corners = 3;
        const int32_t indices[3] = {face->vertices[0]->index, face->vertices[1]->index, face->vertices[2]->index};
        out.write(&corners, 1);
        out.write(reinterpret_cast<const char*>(indices), sizeof indices);
    }
    return static_cast<bool>(out);
}

} // namespace vistrel::bench
