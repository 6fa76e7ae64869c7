/*
 * Fills scene records directly with small meshes, materials, textures and lights, so a drawing
 * test needs no model file. A grid or cube begins as an empty object; its vertices go in before
 * its faces, because a face looks up its corners by slot and takes its normal from their positions
 * at once. Materials and textures are appended and named by index, so a material must exist before
 * a texture can be attached to it. Linking neighbours is a separate pass for when all faces are in
 * place.
 */
#include "viewer/TestScenes.h"

#include <array>
#include <cstring>
#include <memory>

namespace vistrel::testing {

// Each object has its own heap allocation, so the returned reference stays valid when later
// additions make the list grow.
MeshObject& AddObject(Scene& scene) {
    scene.objects.push_back(std::make_unique<MeshObject>());
    LinkObjectList(scene);
    return *scene.objects.back();
}

Vertex& AddVertex(MeshObject& object, Vec3 position, Vec3 normal, float u, float v) {
    Vertex& vertex = object.vertices.Append();
    vertex.position = position;
    vertex.normal = normal;
    vertex.index = object.vertexSlots() - 1;
    object.texCoordOf(vertex)[0] = u;
    object.texCoordOf(vertex)[1] = v;
    ++object.activeVertices;
    return vertex;
}

// The corners must be filled before FaceNormal reads them. Moving a vertex afterwards leaves the
// stored normal as it was. Each corner also records the face, so the links run both ways.
Face& AddFace(MeshObject& object, int a, int b, int c, uint16_t material) {
    Face& face = object.faces.Append();
    face.vertices[0] = object.vertices[static_cast<size_t>(a)];
    face.vertices[1] = object.vertices[static_cast<size_t>(b)];
    face.vertices[2] = object.vertices[static_cast<size_t>(c)];
    face.normal = FaceNormal(face);
    face.index = object.faceSlots() - 1;
    object.faceMark(face).material = material;
    for (Vertex* corner : face.vertices) corner->PushFace(&face);
    ++object.activeFaces;
    return face;
}

// Faces wound the same way run along a shared edge in opposite directions, so the match is a face
// going from `to` back to `from`. In a one-cell grid, faces (0, 1, 3) and (0, 3, 2) meet at 3-0
// and 0-3. An edge without a match keeps its old value. Time grows with the square of the face
// count.
void LinkNeighbours(MeshObject& object) {
    for (Face* face : object.faces.presentElements()) {
        for (int k = 0; k < 3; ++k) {
            const Vertex* from = face->vertices[k];
            const Vertex* to = face->vertices[NextCorner(k)];
            for (Face* other : object.faces.presentElements()) {
                const int corner = other->CornerOf(to);
                if (other != face && corner >= 0 && other->vertices[NextCorner(corner)] == from)
                    face->neighbours[k] = other;
            }
        }
    }
}

MeshObject& AddGrid(Scene& scene, Vec3 corner, Vec3 sideU, Vec3 sideV, int cellsU, int cellsV,
                    uint16_t material, bool alternateMaterials) {
    MeshObject& object = AddObject(scene);
    object.hasTexCoords = 1;
    Vec3 normal = Cross(sideU, sideV);
    Normalize(normal);
    for (int j = 0; j <= cellsV; ++j) {
        for (int i = 0; i <= cellsU; ++i) {
            // Both cell counts must be at least 1, or this divides by zero.
            const float u = static_cast<float>(i) / static_cast<float>(cellsU);
            const float v = static_cast<float>(j) / static_cast<float>(cellsV);
            AddVertex(object, corner + u * sideU + v * sideV, normal, u, v);
        }
    }
    const int row = cellsU + 1;
    int faceCount = 0;
    for (int j = 0; j < cellsV; ++j) {
        for (int i = 0; i < cellsU; ++i) {
            // Slots run row by row. With cellsU = 2 a row holds 3 vertices, so the second cell has
            // a = 1 and gives triangles (1, 2, 5) and (1, 5, 4), sharing the diagonal 1-5.
            const int a = j * row + i;
            for (const auto& corners : {std::to_array({a, a + 1, a + row + 1}),
                                            std::to_array({a, a + row + 1, a + row})}) {
                const uint16_t faceMaterial =
                    alternateMaterials ? static_cast<uint16_t>(faceCount % 2) : material;
                AddFace(object, corners[0], corners[1], corners[2], faceMaterial);
                ++faceCount;
            }
        }
    }
    return object;
}

MeshObject& AddFacingQuad(Scene& scene, int cells, uint16_t material) {
    return AddGrid(scene, {-1, 0, -1}, {2, 0, 0}, {0, 0, 2}, cells, cells, material);
}

MeshObject& AddCube(Scene& scene, const std::vector<uint16_t>& faceMaterials) {
    MeshObject& object = AddObject(scene);
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the sides: k = 5 is binary 101, giving +x, -y, +z.
        const Vec3 p{(k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f};
        Vec3 n = p;
        Normalize(n);
        AddVertex(object, p, n);
    }
    // Two triangles per side, counter-clockwise seen from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int face = 0;
    for (const auto& side : sides) {
        for (const auto& corners : {std::to_array({side[0], side[1], side[2]}),
                                    std::to_array({side[0], side[2], side[3]})}) {
            // Materials go to triangles, not sides, and the list repeats when shorter than 12. One
            // colour per side therefore takes each material twice in a row.
            const uint16_t material = faceMaterials.empty()
                                          ? 0
                                          : faceMaterials[static_cast<size_t>(face) % faceMaterials.size()];
            AddFace(object, corners[0], corners[1], corners[2], material);
            ++face;
        }
    }
    return object;
}

void LookFromFront(Scene& scene, ViewState& viewState) {
    scene.view.eye = {0, -4, 0};
    scene.view.target = {0, 0, 0};
    scene.view.up = {0, 0, 1};
    scene.view.fov = 45.0f;
    // Runs after the view fields are set; a test that moves the eye calls it again.
    UpdateFrame(scene.view);
    viewState.zNear = 0.1f;
    viewState.zFar = 100.0f;
}

uint16_t AddMaterial(Scene& scene, Vec3 diffuse) {
    Material material = DefaultMaterial();
    const float rgba[4] = {diffuse.x, diffuse.y, diffuse.z, 1.0f};
    std::memcpy(material.diffuse, rgba, sizeof rgba);
    std::memcpy(material.ambient, rgba, sizeof rgba);
    material.shininessStrength = 0.0f;
    material.maps[kMapTexture].textureIndex = -1;
    scene.materials.push_back(material);
    return static_cast<uint16_t>(scene.materials.size() - 1);
}

int AddTexture(Scene& scene, uint16_t material, int width, int height,
               const std::vector<uint8_t>& glPixels, int bytesPerPixel) {
    Texture texture;
    texture.name = "test.wlm";
    texture.width = texture.glWidth = width;
    texture.height = texture.glHeight = height;
    texture.bytesPerPixel = bytesPerPixel;
    // The same bytes serve as source image and GL copy, so `glPixels` should hold width x height x
    // bytesPerPixel bytes; the size is not checked.
    texture.pixels = glPixels;
    texture.glPixels = glPixels;
    texture.MarkGlCopyChanged();
    scene.textures.push_back(std::move(texture));
    MaterialMap& map = scene.materials[material].maps[kMapTexture];
    std::strcpy(map.fileName, "test.wlm");
    map.uScale = map.vScale = 1.0f;
    map.textureIndex = scene.textureCount() - 1;
    return map.textureIndex;
}

Light OmniLight(Vec3 position, Vec3 color) {
    Light light;
    light.type = kOmniLight;
    light.position = position;
    light.color = color;
    return light;
}

Light SpotLight(Vec3 position, Vec3 target, Vec3 color, float cosFalloff) {
    Light light = OmniLight(position, color);
    light.type = kSpotLight;
    light.target = target;
    // Target and position must differ, or there is no direction to normalize. From (0, -3, 0) to
    // the origin it is (0, 1, 0).
    light.direction = target - position;
    Normalize(light.direction);
    light.cosFalloff = cosFalloff;
    light.cosHotspot = cosFalloff;
    return light;
}

} // namespace vistrel::testing
