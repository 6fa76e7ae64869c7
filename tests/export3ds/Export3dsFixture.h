#pragma once
// Scenes for the 3DS export tests, built as 3DP files and parsed as the viewer parses
// them; the export written into memory; and the file read back by Assimp.

#include "export3ds/C3dsOutput.h"
#include "scene/Scene.h"
#include "support/Scene3dpBuilder.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vistrel::testing {

// An output in memory that fails every write once `capacity` bytes are reached.
class MemoryOutput final : public C3dsOutput {
public:
    explicit MemoryOutput(size_t capacity = std::numeric_limits<size_t>::max()) : capacity_(capacity) {}
    bool Append(const void* bytes, size_t count) override;
    bool Overwrite(uint64_t position, const void* bytes, size_t count) override;
    std::vector<uint8_t> bytes;
    int overwrites = 0;

private:
    size_t capacity_;
};

// The base scene of the 3DP file (its objects in objectList order as the viewer holds them).
std::unique_ptr<Scene> ParseScene(const File3dpScene& file);

// The 3DS bytes of the scene; fails the test when the export fails.
std::vector<uint8_t> ExportToMemory(const Scene& scene);

// A grid of `columns` x `rows` squares, two faces each, in the z = 0 plane, with its
// neighbours linked; every seventh face uses material 1, the others material 0. With
// `shuffledFaces` the faces sit in slots of a random order, as a streamed mesh's faces
// are spread over its surface in slot order.
FixtureMesh GridMesh(const std::string& name, int columns, int rows, bool shuffledFaces = false);

// One triangle as its three corner positions, turned so that the smallest corner comes
// first (the winding kept), with the name of its material ("" for the default one).
struct Triangle {
    float corners[9];
    std::string material;
    bool operator<(const Triangle& other) const;
};
using Triangles = std::multiset<Triangle>;

// "" when both hold the same triangles, as often each; else the counts and a triangle
// that only one of them holds.
std::string TrianglesDifference(const Triangles& read, const Triangles& expected);

// The present triangles of every object of the scene.
Triangles SceneTriangles(const Scene& scene);
// The triangles Assimp read, over all its meshes; a material Assimp made up for faces
// without one counts as "".
Triangles AssimpTriangles(const aiScene& scene, const Scene& exported);

// Reads the bytes as a 3DS file with no post-processing; null (and the test failed) when
// Assimp refuses them.
const aiScene* ReadWithAssimp(Assimp::Importer& importer, const std::vector<uint8_t>& bytes);

} // namespace vistrel::testing
