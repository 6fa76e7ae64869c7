#pragma once
// The scene the streaming benchmarks download: a closed, bumpy torus of about 1,000,000
// faces, converted by our progressive-mesh builder into 3DP bytes, as `vistrel convert`
// would write them.

#include "scene/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::bench {

struct StreamedScene {
    std::vector<uint8_t> file; // the whole .3dp file
    int64_t fullFaces = 0;
    int64_t baseFaces = 0;
    int64_t splits = 0;
    double convertSeconds = 0; // building plus writing
};

// Built once per process on first use.
const StreamedScene& MillionFaceScene();

// Writes the present vertices and faces of `object` as binary little-endian PLY
// (positions and triangles, empty slots left out). False when the file cannot be written.
bool WriteBinaryPly(const MeshObject& object, const std::string& path);

} // namespace vistrel::bench
