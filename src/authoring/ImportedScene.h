#pragma once
// A scene as read from an interchange file, in plain values the builder works from:
// indexed triangle meshes with optional texture coordinates, materials with their map
// names by role, cameras and lights. Nothing here points into the importer's memory.

#include "authoring/AuthoringReport.h"
#include "scene/Vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct ImportedMesh {
    std::string name;
    std::vector<Vec3> positions;
    // Empty, or one (u, v) per position. A vertex has one texture coordinate, so the two
    // sides of a texture seam are separate vertices.
    std::vector<std::array<float, 2>> texCoords;
    // Empty, or one unit normal per position as the source gives it. Only the import uses
    // them, to keep apart the corners of a hard edge; the viewer derives its own normals.
    std::vector<Vec3> normals;
    std::vector<std::array<int32_t, 3>> triangles; // counter-clockwise seen from outside
    int32_t material = 0;                          // index into ImportedScene::materials

    bool hasTexCoords() const { return !texCoords.empty(); }
};

struct ImportedMaterial {
    std::string name;
    float ambient[3] = {0.3f, 0.3f, 0.3f};
    float diffuse[3] = {0.8f, 0.8f, 0.8f};
    float specular[3] = {1.0f, 1.0f, 1.0f};
    float shininess = 0.0f;         // 0..1 (the Phong exponent / 100)
    float shininessStrength = 0.0f; // multiplies specular
    float opacity = 1.0f;           // 0..1
    float selfIllumination = 0.0f;  // 0..1, emission = diffuse * selfIllumination
    // Map images by slot (0 texture, 2 opacity, 3 bump, 6 self-illumination); empty =
    // unused. After the import: the name the model gives (relative to its folder, or
    // absolute) or "*N" for ImportedScene::images[N]. After BakeMapTextures: the name of
    // the WLM file written for it.
    std::string maps[8];
};

struct ImportedCamera {
    std::string name;
    Vec3 eye;
    Vec3 target;
    Vec3 up{0.0f, 0.0f, 1.0f};
    float fovDegrees = 45.0f; // vertical
};

struct ImportedLight {
    std::string name;
    enum class Kind { Omni, Spot, Directional } kind = Kind::Omni;
    Vec3 color{1.0f, 1.0f, 1.0f}; // 0..1
    Vec3 position;
    Vec3 direction{0.0f, 0.0f, -1.0f}; // spot and directional lights
    float innerConeDegrees = 0.0f;     // full angles, spot lights only
    float outerConeDegrees = 0.0f;
};

// An image stored inside the model file (glTF/GLB buffers, some FBX and X files).
struct ImportedImage {
    std::string name;              // the file name the model gives it, if any
    std::vector<uint8_t> encoded;  // a PNG, JPEG, ... file's bytes; or empty, and then:
    int32_t width = 0, height = 0; // rgb: width x height pixels, 3 bytes each, top row first
    std::vector<uint8_t> rgb;
};

struct ImportedScene {
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedCamera> cameras;
    std::vector<ImportedLight> lights;
    std::vector<ImportedImage> images;
    std::vector<AuthoringReport> warnings; // things dropped on the way, one each
    std::vector<AuthoringReport> notes;    // choices made on the way (the up axis, ...)
};

} // namespace vistrel
