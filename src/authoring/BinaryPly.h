#pragma once
// The plainest binary PLY, the form scanners and mesh tools write most: little-endian,
// one vertex element of float properties (position, and maybe normal and texture
// coordinate) and one face element of triangles as a byte count and 32-bit indices.
// Such a file is read here straight into arrays, in a tenth of the time the general
// importer takes for a million faces; the importer still reads a stand-in of the same
// header (three vertices, one face), so the scene around the mesh (its material, names,
// axes) is exactly what it makes of the file.

#include "scene/Vec3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {

struct BinaryPlyMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;                     // empty when the file has none
    std::vector<std::array<float, 2>> texCoords;   // as the file gives them; empty when none
    std::vector<std::array<int32_t, 3>> triangles; // every index names a vertex
    std::string standIn; // the same header over three vertices and one triangle
};

// Reads `path` when it is such a file, every face a triangle and every index in range;
// nothing otherwise (any other PLY, or a file of another kind, is the importer's). Sizes
// are checked against the file's length before anything is allocated.
std::optional<BinaryPlyMesh> ReadBinaryPly(const std::string& path);

} // namespace vistrel
