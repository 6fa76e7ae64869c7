#pragma once
// Materials and their eight map slots. A MaterialMap is stored byte for byte in 3DP
// files, so its layout is fixed (292 bytes, checked below).

#include <cstddef>
#include <cstdint>
#include <string>

namespace vistrel {

// Map slots by index; textures are loaded and saved for slots 0, 2, 3 and 6 only.
enum MapSlot : int {
    kMapTexture = 0,
    kMapSecondTexture = 1,
    kMapOpacity = 2,
    kMapBump = 3,
    kMapSpecular = 4,
    kMapShininess = 5,
    kMapSelfIllumination = 6,
    kMapReflection = 7,
};
inline constexpr int kMapSlotCount = 8;

struct MaterialMap {
    char fileName[256] = {}; // relative to the scene file's folder; empty = slot unused
    uint8_t reserved0[2] = {};
    int16_t amount = 0;   // strength in percent
    uint16_t tiling = 0;  // 3DS tiling flags, carried for export
    uint8_t reserved1[2] = {};
    float blur = 0.0f;    // carried for export
    float uScale = 0.0f;
    float vScale = 0.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotation = 0.0f; // degrees
    // Index into the scene's textures, -1 = none. A run-time value: what a file holds
    // here is a placeholder, so users treat anything outside 0..textureCount-1 as none.
    int32_t textureIndex = 0;

    bool used() const { return fileName[0] != 0; }
};

inline constexpr std::size_t kMaterialMapBytes = 292;
static_assert(sizeof(MaterialMap) == kMaterialMapBytes);
static_assert(offsetof(MaterialMap, amount) == 258);
static_assert(offsetof(MaterialMap, tiling) == 260);
static_assert(offsetof(MaterialMap, blur) == 264);
static_assert(offsetof(MaterialMap, uScale) == 268);
static_assert(offsetof(MaterialMap, vScale) == 272);
static_assert(offsetof(MaterialMap, uOffset) == 276);
static_assert(offsetof(MaterialMap, vOffset) == 280);
static_assert(offsetof(MaterialMap, rotation) == 284);
static_assert(offsetof(MaterialMap, textureIndex) == 288);

// The 84-byte parameter block of a material, in file order.
struct MaterialParameters {
    float refraction = 0.0f;   // index of refraction for transmitted rays
    float reflection = 0.0f;   // mirror reflection weight
    float ambient[4] = {};     // RGBA
    float diffuse[4] = {};     // RGBA
    float specular[4] = {};    // RGBA; its alpha is also the alpha of specular and emission in GL
    float shininess = 0.0f;    // 0..1; the GL exponent is 100 * shininess
    float shininessStrength = 0.0f;
    float transparency = 0.0f; // 0..1
    float transparencyFalloff = 0.0f; // carried for 3DS export
    float reflectionBlur = 0.0f;      // carried for 3DS export
    int32_t shading = 0;              // 3DS shading type, carried for export
    float selfIllumination = 0.0f;    // emission = diffuse * selfIllumination
};
inline constexpr std::size_t kMaterialParameterBytes = 84;
static_assert(sizeof(MaterialParameters) == kMaterialParameterBytes);
static_assert(offsetof(MaterialParameters, specular) == 40);
static_assert(offsetof(MaterialParameters, selfIllumination) == 80);

struct Material : MaterialParameters {
    std::string name; // at most 255 characters
    MaterialMap maps[kMapSlotCount];
};

// The "Default" material a new scene holds.
Material DefaultMaterial();

} // namespace vistrel
