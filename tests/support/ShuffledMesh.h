#pragma once
// A mesh as a file that helps no reader would list it: the same surface with its
// vertices numbered and its triangles listed in a random order.

#include "authoring/ImportedScene.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace vistrel::testing {

// The same mesh, shuffled by the generator seeded with `seed`; texture coordinates
// follow their vertices.
inline ImportedMesh ShuffledMesh(ImportedMesh mesh, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int32_t> to(mesh.positions.size());
    std::iota(to.begin(), to.end(), 0);
    std::shuffle(to.begin(), to.end(), random);
    std::vector<Vec3> positions(mesh.positions.size());
    std::vector<std::array<float, 2>> texCoords(mesh.texCoords.size());
    for (size_t i = 0; i < to.size(); ++i) {
        positions[static_cast<size_t>(to[i])] = mesh.positions[i];
        if (mesh.hasTexCoords()) texCoords[static_cast<size_t>(to[i])] = mesh.texCoords[i];
    }
    mesh.positions = std::move(positions);
    mesh.texCoords = std::move(texCoords);
    for (auto& triangle : mesh.triangles)
        for (int32_t& vertex : triangle) vertex = to[static_cast<size_t>(vertex)];
    std::shuffle(mesh.triangles.begin(), mesh.triangles.end(), random);
    return mesh;
}

} // namespace vistrel::testing
