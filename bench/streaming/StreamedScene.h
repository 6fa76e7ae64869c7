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

// The order the source mesh lists its vertices and triangles in: around the torus row
// by row, as a generator writes them, or shuffled, as no file helps a reader.
enum class InputOrder { Rows, Shuffled };

// Built once per process on first use.
const StreamedScene& MillionFaceScene(InputOrder order = InputOrder::Rows);

// Writes the present vertices and faces of `object` as binary little-endian PLY
// (positions and triangles, empty slots left out). False when the file cannot be written.
bool WriteBinaryPly(const MeshObject& object, const std::string& path);

} // namespace vistrel::bench
