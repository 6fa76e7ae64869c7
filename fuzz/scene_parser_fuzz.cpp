// Parses arbitrary bytes as a 3DP file's base scene. A refusal is fine; a crash, a read
// outside the input, a leak, or a parsed scene whose meshes break their invariants is
// a finding.

#include "format3dp/MemoryStream.h"
#include "format3dp/SceneParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Touches every pointer of a parsed mesh so the address sanitizer sees any bad one, and
// checks the invariants that cost little: corners and neighbours are present slots of
// the same object, and adjacency is symmetric.
void CheckMesh(const vistrel::Scene& scene, const vistrel::MeshObject& object) {
    for (const vistrel::Face* face : object.faces) {
        if (!face) continue;
        Require(object.faceMark(*face).material < scene.materialCount());
        for (int k = 0; k < 3; ++k) {
            const vistrel::Vertex* corner = face->vertices[k];
            Require(object.vertexAt(corner->index) == corner);
            const vistrel::Face* neighbour = face->neighbours[k];
            if (neighbour == nullptr) continue;
            Require(object.faceAt(neighbour->index) == neighbour);
            Require(neighbour->NeighbourSlotOf(face) >= 0);
        }
    }
    int32_t present = 0;
    for (const vistrel::Vertex* vertex : object.vertices) {
        if (!vertex) continue;
        ++present;
        for (const vistrel::FaceNode* node = vertex->faceList; node != nullptr; node = node->next)
            Require(node->face()->CornerOf(vertex) >= 0);
    }
    Require(present == object.activeVertices);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vistrel::MemoryStream stream(std::span<const uint8_t>(data, size));
    stream.Seek(6, vistrel::StreamOrigin::Begin); // after the outer chunk's header
    vistrel::CChunkReader reader(stream);
    vistrel::Scene scene;
    vistrel::SceneFileFlags flags;
    vistrel::Diagnostic error;
    if (!vistrel::ParseBaseScene(reader, scene, flags, error)) {
        Require(static_cast<int>(error.code) < vistrel::kDiagnosticCodeCount && error.offset <= size);
        return 0;
    }
    Require(reader.depth == -1);
    for (const auto& object : scene.objects) CheckMesh(scene, *object);
    return 0;
}
