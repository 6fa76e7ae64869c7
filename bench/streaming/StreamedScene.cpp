/*
 * Builds a torus mesh, runs it through scene assembly and the 3DP writer in memory, and keeps the
 * bytes with their face and split counts. MillionFaceScene is the way in: it holds one result per
 * input order for the life of the process, taken from a kept file or from a fresh conversion. A
 * conversion that fails ends the program, so callers get no error to check. WriteBinaryPly stands
 * apart and dumps a mesh object for other importers to read.
 */
#include "StreamedScene.h"

#include "BumpyTorus.h"

#include "authoring/SceneAssembly.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneWriter.h"
#include "support/ShuffledMesh.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vistrel::bench {
namespace {

constexpr int kRingSegments = 1000; // around the torus' axis
constexpr int kTubeSegments = 500;  // around the tube: 2 * 1000 * 500 = 1,000,000 faces

// The bench:: prefix is needed: this function hides the two-argument one from unqualified lookup.
ImportedMesh BumpyTorus() { return bench::BumpyTorus(kRingSegments, kTubeSegments); }

StreamedScene Convert(InputOrder order) {
    ImportedScene imported;
    imported.meshes.push_back(order == InputOrder::Shuffled ? testing::ShuffledMesh(BumpyTorus(), 7) : BumpyTorus());
    imported.materials.emplace_back();
    imported.materials.back().name = "Grey";

    StreamedScene result;
    // The clock starts after the source mesh is generated and shuffled, so convertSeconds covers
    // assembling and writing alone.
    const auto start = std::chrono::steady_clock::now();
    Scene scene;
    AssemblyReport report;
    AuthoringReport problem;
    if (!AssembleScene(imported, BaseSize{}, [](double) {}, scene, report, problem)) {
        std::fprintf(stderr, "streaming_bench: converting failed (problem %d)\n", static_cast<int>(problem.problem));
        std::exit(1);
    }
    MemoryStream out;
    SceneFileFlags flags;
    flags.headlight = 1;
    std::string error;
    if (!WriteScene3dp(scene, flags, out, error)) {
        std::fprintf(stderr, "streaming_bench: writing failed: %s\n", error.c_str());
        std::exit(1);
    }
    result.convertSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.file = out.bytes();
    result.fullFaces = report.inputFaces;
    result.baseFaces = report.baseFaces;
    result.splits = report.splitCount;
    return result;
}

// With VISTREL_STREAMING_SCENE naming a file, the converted scene is kept there (the
// shuffled one with ".shuffled" added) and read back on later runs (the counts beside
// it), which saves the conversion when profiling the stream.
StreamedScene ConvertOrReuse(InputOrder order) {
    const char* keptName = std::getenv("VISTREL_STREAMING_SCENE");
    if (keptName == nullptr) return Convert(order);
    const std::string kept = std::string(keptName) + (order == InputOrder::Shuffled ? ".shuffled" : "");
    const std::string countsPath = kept + ".counts";
    StreamedScene scene;
    std::ifstream counts(countsPath);
    std::ifstream file(kept, std::ios::binary);
    // Both files must open and all three counts must parse, otherwise the scene is converted
    // again. The counts are read in the order they are written below. convertSeconds is not kept,
    // so it stays 0 for a reused scene. Delete the kept files after changing the torus or the
    // converter, as they are reused while readable.
    if (counts >> scene.fullFaces >> scene.baseFaces >> scene.splits && file) {
        scene.file.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return scene;
    }
    scene = Convert(order);
    std::ofstream(kept, std::ios::binary).write(reinterpret_cast<const char*>(scene.file.data()),
                                                static_cast<std::streamsize>(scene.file.size()));
    // The temporary stream above has closed by now, so the counts are written after the scene they
    // vouch for.
    std::ofstream(countsPath) << scene.fullFaces << ' ' << scene.baseFaces << ' ' << scene.splits << '\n';
    return scene;
}

} // namespace

const StreamedScene& MillionFaceScene(InputOrder order) {
    if (order == InputOrder::Shuffled) {
        // A static in each branch means that asking for one order never pays for converting the
        // other.
        static const StreamedScene shuffled = ConvertOrReuse(InputOrder::Shuffled);
        return shuffled;
    }
    static const StreamedScene rows = ConvertOrReuse(InputOrder::Rows);
    return rows;
}

bool WriteBinaryPly(const MeshObject& object, const std::string& path) {
    // Present vertices get consecutive numbers in slot order.
    std::vector<int32_t> number(object.vertices.size(), -1);
    int32_t vertexCount = 0;
    // With slots present, empty, present the numbers become 0, -1, 1 and vertexCount ends at 2,
    // which the header needs before any vertex is written.
    for (size_t slot = 0; slot < object.vertices.size(); ++slot)
        if (object.vertices[slot]) number[slot] = vertexCount++;
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\n"
        << "element vertex " << vertexCount << "\nproperty float x\nproperty float y\nproperty float z\n"
        << "element face " << object.activeFaces << "\nproperty list uchar int vertex_indices\nend_header\n";
    // Copies 12 bytes, three 4-byte floats, as they lie in memory, which matches the header on a
    // little-endian machine.
    for (const auto& vertex : object.vertices)
        if (vertex) out.write(reinterpret_cast<const char*>(&vertex->position), 12);
    for (const auto& face : object.faces) {
        if (!face) continue;
        const char corners = 3;
        // Corners refer to vertices by slot, while PLY counts only those written, hence the
        // lookup. A face takes 1 + 12 = 13 bytes.
        const int32_t indices[3] = {number[static_cast<size_t>(face->vertices[0]->index)],
                                    number[static_cast<size_t>(face->vertices[1]->index)],
                                    number[static_cast<size_t>(face->vertices[2]->index)]};
        out.write(&corners, 1);
        out.write(reinterpret_cast<const char*>(indices), sizeof indices);
    }
    return static_cast<bool>(out);
}

} // namespace vistrel::bench
