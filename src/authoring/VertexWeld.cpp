#include "authoring/VertexWeld.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace vistrel {
namespace {

// The exact bits of a vertex (position, texture coordinate, normal), with -0.0 folded
// onto +0.0.
struct VertexKey {
    uint32_t bits[8] = {};
    bool operator==(const VertexKey& other) const { return std::memcmp(bits, other.bits, sizeof bits) == 0; }
};

struct VertexKeyHash {
    size_t operator()(const VertexKey& key) const {
        uint64_t hash = 1469598103934665603ull; // FNV-1a over the words
        for (const uint32_t word : key.bits) {
            hash ^= word;
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash ^ (hash >> 29));
    }
};

uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

VertexKey KeyOf(const ImportedMesh& mesh, size_t vertex) {
    VertexKey key;
    const Vec3 p = mesh.positions[vertex];
    key.bits[0] = Bits(p.x);
    key.bits[1] = Bits(p.y);
    key.bits[2] = Bits(p.z);
    if (mesh.hasTexCoords()) {
        key.bits[3] = Bits(mesh.texCoords[vertex][0]);
        key.bits[4] = Bits(mesh.texCoords[vertex][1]);
    }
    if (!mesh.normals.empty()) {
        const Vec3 n = mesh.normals[vertex];
        key.bits[5] = Bits(n.x);
        key.bits[6] = Bits(n.y);
        key.bits[7] = Bits(n.z);
    }
    return key;
}

} // namespace

WeldReport WeldMesh(ImportedMesh& mesh) {
    WeldReport report;
    const size_t inputVertices = mesh.positions.size();
    if (mesh.hasTexCoords() && mesh.texCoords.size() != inputVertices) mesh.texCoords.clear();
    if (mesh.normals.size() != inputVertices) mesh.normals.clear();

    // Each input vertex goes to the first vertex with the same key.
    std::unordered_map<VertexKey, int32_t, VertexKeyHash> firstOfKey;
    firstOfKey.reserve(inputVertices);
    std::vector<int32_t> canonical(inputVertices);
    for (size_t v = 0; v < inputVertices; ++v) {
        const auto [it, inserted] = firstOfKey.emplace(KeyOf(mesh, v), static_cast<int32_t>(v));
        canonical[v] = it->second;
        if (!inserted) ++report.mergedVertices;
    }

    // Triangles over canonical vertices; new numbers in order of first use.
    std::vector<int32_t> renumbered(inputVertices, -1);
    ImportedMesh cleaned;
    cleaned.name = mesh.name;
    cleaned.material = mesh.material;
    cleaned.triangles.reserve(mesh.triangles.size());
    for (const auto& triangle : mesh.triangles) {
        bool inRange = true;
        for (const int32_t corner : triangle)
            if (corner < 0 || static_cast<size_t>(corner) >= inputVertices) inRange = false;
        if (!inRange) {
            ++report.droppedTriangles;
            continue;
        }
        const int32_t a = canonical[triangle[0]], b = canonical[triangle[1]], c = canonical[triangle[2]];
        if (a == b || b == c || c == a) {
            ++report.droppedTriangles;
            continue;
        }
        std::array<int32_t, 3> corners{};
        const int32_t sources[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            int32_t& number = renumbered[sources[k]];
            if (number < 0) {
                number = static_cast<int32_t>(cleaned.positions.size());
                cleaned.positions.push_back(mesh.positions[sources[k]]);
                if (mesh.hasTexCoords()) cleaned.texCoords.push_back(mesh.texCoords[sources[k]]);
                if (!mesh.normals.empty()) cleaned.normals.push_back(mesh.normals[sources[k]]);
            }
            corners[k] = number;
        }
        cleaned.triangles.push_back(corners);
    }
    report.removedUnusedVertices = inputVertices - report.mergedVertices - cleaned.positions.size();
    mesh = std::move(cleaned);
    return report;
}

} // namespace vistrel
