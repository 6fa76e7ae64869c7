#pragma once
// The chunk numbers of the 3D Studio file this system writes, and the fixed lengths of
// its small chunks. A chunk is a 2-byte ID, a 4-byte length counting the whole chunk
// (its 6 header bytes, its data and its sub-chunks), then the data and the sub-chunks.

#include <cstdint>

namespace vistrel::chunks3ds {

inline constexpr uint16_t kMain = 0x4D4D;         // the whole file
inline constexpr uint16_t kVersion = 0x0002;      // int32 4
inline constexpr uint16_t kSceneData = 0x3D3D;    // materials, objects, lights, cameras
inline constexpr uint16_t kMeshVersion = 0x3D3E;  // int32 2

inline constexpr uint16_t kColor24 = 0x0011;      // three bytes red, green, blue
inline constexpr uint16_t kPercent = 0x0030;      // int16 percent

inline constexpr uint16_t kMaterial = 0xAFFF;
inline constexpr uint16_t kMaterialName = 0xA000;
inline constexpr uint16_t kMaterialAmbient = 0xA010;
inline constexpr uint16_t kMaterialDiffuse = 0xA020;
inline constexpr uint16_t kMaterialSpecular = 0xA030;
inline constexpr uint16_t kMaterialShininess = 0xA040;
inline constexpr uint16_t kMaterialShininessStrength = 0xA041;
inline constexpr uint16_t kMaterialTransparency = 0xA050;
inline constexpr uint16_t kMaterialTransparencyFalloff = 0xA052;
inline constexpr uint16_t kMaterialReflectionBlur = 0xA053;
inline constexpr uint16_t kMaterialSelfIllumination = 0xA084;
inline constexpr uint16_t kMaterialShading = 0xA100;

// Map chunks, one per map slot that names a file.
inline constexpr uint16_t kTextureMap = 0xA200;
inline constexpr uint16_t kSpecularMap = 0xA204;
inline constexpr uint16_t kOpacityMap = 0xA210;
inline constexpr uint16_t kReflectionMap = 0xA220;
inline constexpr uint16_t kBumpMap = 0xA230;
inline constexpr uint16_t kSecondTextureMap = 0xA33A;
inline constexpr uint16_t kShininessMap = 0xA33C;
inline constexpr uint16_t kSelfIlluminationMap = 0xA33D;
// Inside a map chunk.
inline constexpr uint16_t kMapFileName = 0xA300;
inline constexpr uint16_t kMapTiling = 0xA351;
inline constexpr uint16_t kMapBlur = 0xA353;
inline constexpr uint16_t kMapUScale = 0xA354;
inline constexpr uint16_t kMapVScale = 0xA356;
inline constexpr uint16_t kMapUOffset = 0xA358;
inline constexpr uint16_t kMapVOffset = 0xA35A;
inline constexpr uint16_t kMapRotation = 0xA35C;

inline constexpr uint16_t kNamedObject = 0x4000;  // name, NUL, then one body chunk
inline constexpr uint16_t kTriangleMesh = 0x4100;
inline constexpr uint16_t kVertexList = 0x4110;
inline constexpr uint16_t kFaceList = 0x4120;
inline constexpr uint16_t kFaceMaterials = 0x4130;
inline constexpr uint16_t kTexCoordList = 0x4140;
inline constexpr uint16_t kSmoothingGroups = 0x4150;
inline constexpr uint16_t kLight = 0x4600;
inline constexpr uint16_t kSpot = 0x4610;
inline constexpr uint16_t kCamera = 0x4700;

inline constexpr uint32_t kHeaderBytes = 6;
inline constexpr uint32_t kInt32ChunkBytes = 10;   // 0x0002, 0x3D3E
inline constexpr uint32_t kColorChunkBytes = 9;    // 0x0011
inline constexpr uint32_t kPercentChunkBytes = 8;  // 0x0030
inline constexpr uint32_t kColorPropertyBytes = kHeaderBytes + kColorChunkBytes;     // 15: 0xA010 ..
inline constexpr uint32_t kPercentPropertyBytes = kHeaderBytes + kPercentChunkBytes; // 14: 0xA040 ..
inline constexpr uint32_t kShadingBytes = 8;       // 0xA100
// A material entry without its name chunk and its maps: header, three colours, six
// percentages and the shading (6 + 3 x 15 + 6 x 14 + 8).
inline constexpr uint32_t kMaterialFixedBytes = 143;
// A map chunk without its file name: header, amount, the name chunk's header and NUL,
// tiling and six floats (6 + 8 + 7 + 8 + 6 x 10).
inline constexpr uint32_t kMapFixedBytes = 89;
inline constexpr uint32_t kOmniLightBytes = 27;    // header, position, colour
inline constexpr uint32_t kSpotBytes = 26;         // header, target, hotspot, falloff
inline constexpr uint32_t kCameraBytes = 38;       // header, eye, target, bank, fov

// Counts and vertex numbers of a mesh chunk are 16-bit.
inline constexpr uint32_t kMostPerMesh = 65535;

} // namespace vistrel::chunks3ds
