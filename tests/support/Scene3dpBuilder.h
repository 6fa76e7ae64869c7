#pragma once
// Writes 3DP files byte for byte from plain values, independently of the reader and
// writer under test, so tests can check them against the layout itself. Every record's
// file offset is reported, and the bytes can be patched afterwards to build malformed
// variants aimed at one field.

#include "scene/Material.h"
#include "scene/Vec3.h"
#include "support/MeshFixture.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::testing {

struct File3dpCamera {
    std::string name = "camera";
    Vec3 eye{10, 10, 10};
    Vec3 target{0, 0, 0};
    float fov = 45.0f;
};

struct File3dpLight {
    std::string name = "light";
    int8_t type = 0; // non-zero: the spot fields follow
    Vec3 color{1, 1, 1};
    Vec3 position;
    Vec3 target;
    float cosHotspot = 1.0f;
    float cosFalloff = 1.0f;
};

struct File3dpMaterial {
    std::string name = "material";
    MaterialParameters parameters;
    MaterialMap maps[8]; // written whole when fileName[0] != 0, else as the byte 0
};

// A sub-chunk of the scene chunk: a generated one (type 2..5, from the lists of
// File3dpScene) or, when `raw` is set, a chunk of any type with exactly these contents.
struct File3dpChunk {
    uint16_t type = 0;
    std::optional<std::vector<uint8_t>> raw;
};

struct File3dpScene {
    Vec3 boundsMin{-1, -1, -1};
    Vec3 boundsMax{1, 1, 1};
    uint8_t headlight = 1;
    uint8_t backfaceCulling = 0;
    uint8_t textureInterpolation = 0;
    Vec3 ambient{0.3f, 0.3f, 0.3f};
    Vec3 background{0, 0, 0};

    std::vector<File3dpCamera> cameras;
    std::vector<File3dpLight> lights;
    std::vector<File3dpMaterial> materials;
    std::vector<FixtureMesh> objects;
    // Sub-chunks in file order. Empty: types 2, 3, 4, 5, each only when its list is
    // non-empty (the order the writer uses).
    std::vector<File3dpChunk> chunks;
    // Raw bytes at the end of the scene chunk's contents, after the sub-chunks.
    std::vector<uint8_t> sceneTail;

    int32_t totalSplits = 0;
    std::vector<FixtureSplit> splits; // payload form chosen by the named object's slots
};

// File offsets of what Build3dpFile wrote, by name:
//   "scene" (6), "scene.length" (8), "flags" (36), "chunk N" / "chunk N#2" (sub-chunk
//   headers by type and occurrence), "camera i", "light i", "material i",
//   "material i map k", "object i" (its name), "object i vertexSlots",
//   "object i activeVertices", "object i vertex j", "object i faceSlots",
//   "object i activeFaces", "object i face j" (the tag byte), "object i groupCount",
//   "object i group j", "splits" (chunk 6 header), "split i".
// Empty slots get no entry of their own.
struct File3dpLayout {
    std::map<std::string, uint64_t> offsets;
    uint64_t sceneChunkLength = 0; // H

    uint64_t at(const std::string& name) const; // fails the test when the name is missing
};

std::vector<uint8_t> Build3dpFile(const File3dpScene& scene, File3dpLayout* layout = nullptr);

// The bytes of one face entry as the file holds it (tag, corners with neighbour
// references, group, material), in the wide or narrow form.
std::vector<uint8_t> Encode3dpFaceEntry(const FixtureFace& face, bool wide);

// One split record of the split stream: the 10-byte head (object index, group index,
// moved-face count) and its payload, narrow (uint16 indices) or wide (int32).
std::vector<uint8_t> Encode3dpSplitRecord(const FixtureSplit& split, bool wide);

// Whether a mesh is written with 32-bit indices: forced, or more than 65535 slots.
bool UsesWideForm(const FixtureMesh& mesh);

// Little-endian patches for building malformed variants.
void PatchU8(std::vector<uint8_t>& bytes, uint64_t offset, uint8_t value);
void PatchU16(std::vector<uint8_t>& bytes, uint64_t offset, uint16_t value);
void PatchI32(std::vector<uint8_t>& bytes, uint64_t offset, int32_t value);
void PatchF32(std::vector<uint8_t>& bytes, uint64_t offset, float value);

// A small valid scene: one camera, an omni light, one material with a used map slot,
// and a textured two-triangle square with one group.
File3dpScene SmallFile3dpScene();

// Two triangles sharing the edge 1-2: (0, 1, 2) and (2, 1, 3), one group.
FixtureMesh TwoTriangleSquare(const std::string& name = "square", bool texCoords = false);

} // namespace vistrel::testing
