// The peer of `vistrel convert`: reads a binary little-endian PLY of positions and
// triangles (as the process bench writes it) and simplifies it with meshoptimizer to a
// face count, in a program that does nothing else.
//   meshopt_simplify_peer IN.ply FACES
#include <meshoptimizer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fills three floats per vertex and three indices per face. On false the vectors may be partly
// filled and must not be used.
bool ReadPly(const char* path, std::vector<float>& positions, std::vector<unsigned>& indices) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    size_t vertices = 0, faces = 0;
    while (std::getline(in, line) && line != "end_header") {
        std::istringstream words(line);
        std::string keyword, element;
        size_t count = 0;
        // Only lines such as "element vertex 500" match; the count of an element not called vertex
        // is taken as the face count.
        if (words >> keyword >> element >> count && keyword == "element") (element == "vertex" ? vertices : faces) = count;
    }
    // A header without end_header leaves the stream failed and is refused here.
    if (!in || vertices == 0) return false;
    positions.resize(vertices * 3);
    // The raw copy relies on a little-endian machine and on vertices holding just x, y and z as
    // floats.
    in.read(reinterpret_cast<char*>(positions.data()), static_cast<std::streamsize>(positions.size() * sizeof(float)));
    indices.reserve(faces * 3);
    for (size_t f = 0; f < faces && in; ++f) {
        unsigned char corners = 0;
        int32_t corner[3];
        in.read(reinterpret_cast<char*>(&corners), 1);
        if (corners != 3) return false;
        in.read(reinterpret_cast<char*>(corner), sizeof corner);
        for (const int32_t c : corner) {
            // Every index is checked against the vertex count because the simplifier uses it to
            // look up positions.
            if (c < 0 || static_cast<size_t>(c) >= vertices) return false;
            indices.push_back(static_cast<unsigned>(c));
        }
    }
    return static_cast<bool>(in);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshopt_simplify_peer IN.ply FACES\n");
        return 2;
    }
    std::vector<float> positions;
    std::vector<unsigned> indices;
    if (!ReadPly(argv[1], positions, indices)) {
        std::fprintf(stderr, "%s: not a PLY this bench wrote\n", argv[1]);
        return 1;
    }
    // The simplifier counts indices, not faces: 10000 faces become a target of 30000.
    const size_t target = std::strtoul(argv[2], nullptr, 10) * 3;
    std::vector<unsigned> simplified(indices.size());
    // The output buffer is as long as the input, since the simplifier may stop early. The loose
    // error limit of 1.0 leaves the target count in charge.
    const size_t count = meshopt_simplify(simplified.data(), indices.data(), indices.size(), positions.data(),
                                          positions.size() / 3, 3 * sizeof(float), target, 1.0f);
    std::printf("%zu faces\n", count / 3);
    return count > 0 ? 0 : 1;
}
