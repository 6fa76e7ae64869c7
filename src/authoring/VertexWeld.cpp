/*
 * Merges equal vertices, then rebuilds the triangle list over the survivors. WeldMesh first clears
 * attribute arrays whose length does not match the positions, because VertexKeys indexes them by
 * vertex number without a check. FirstOfEachKey then maps each vertex to the first one with the
 * same key, and the triangle loop copies a vertex over only when a kept triangle names it. The
 * input mesh stays intact as the source until the result replaces it at the end.
 */
#include "authoring/VertexWeld.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vistrel {
namespace {

// Keys compare bits, not float values, so two NaNs with the same bits count as equal.
uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f; // -0.0 folds onto +0.0
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The exact bits of a vertex (position, texture coordinate, normal, as the mesh has
// them), read from the mesh's own arrays so that no key is stored per vertex.
class VertexKeys {
public:
    explicit VertexKeys(const ImportedMesh& mesh) : mesh_(mesh) {}

    // Writes 3 to 8 words: 3 for the position, 2 more with texture coordinates, 3 more with
    // normals. The count is the same for every vertex of one mesh, so two keys can be compared
    // word by word.
    int Words(size_t vertex, uint32_t words[8]) const {
        int count = 0;
        const Vec3 p = mesh_.positions[vertex];
        words[count++] = Bits(p.x);
        words[count++] = Bits(p.y);
        words[count++] = Bits(p.z);
        if (mesh_.hasTexCoords()) {
            words[count++] = Bits(mesh_.texCoords[vertex][0]);
            words[count++] = Bits(mesh_.texCoords[vertex][1]);
        }
        if (!mesh_.normals.empty()) {
            const Vec3 n = mesh_.normals[vertex];
            words[count++] = Bits(n.x);
            words[count++] = Bits(n.y);
            words[count++] = Bits(n.z);
        }
        return count;
    }

    // The multiplication carries differences upwards and the shift folds the upper half back down;
    // the table picks its slot from the low bits, so these must depend on every word.
    static uint32_t Hash(const uint32_t* words, int count) {
        uint64_t hash = 0x9e3779b97f4a7c15ull;
        for (int i = 0; i < count; ++i) {
            hash ^= words[i];
            hash *= 0xff51afd7ed558ccdull;
            hash ^= hash >> 32;
        }
        return static_cast<uint32_t>(hash);
    }

    // `words` and `count` must come from Words on the same mesh; the other vertex's key is built
    // again for each call.
    bool Same(size_t vertex, const uint32_t* words, int count) const {
        uint32_t other[8];
        Words(vertex, other);
        return std::memcmp(words, other, static_cast<size_t>(count) * sizeof(uint32_t)) == 0;
    }

private:
    const ImportedMesh& mesh_;
};

// canonical[v]: the first vertex with v's key. An open-addressing table of (vertex,
// hash) over flat arrays: the map of 32-byte keys it replaces took four times as long
// for the half million vertices of a million-face PLY.
std::vector<int32_t> FirstOfEachKey(const ImportedMesh& mesh, size_t& merged) {
    const size_t count = mesh.positions.size();
    const VertexKeys keys(mesh);
    struct Entry {
        int32_t vertex = -1;
        uint32_t hash = 0;
    };
    // A power of two, so the mask can stand in for a modulo: 100 vertices give 100 + 50 + 16 =
    // 166, rounded up to 256. At most two thirds of the slots fill, so the probe below always
    // meets a free one and ends.
    const size_t tableSize = std::bit_ceil(count + count / 2 + 16);
    const size_t mask = tableSize - 1;
    std::vector<Entry> table(tableSize);
    std::vector<int32_t> canonical(count);
    uint32_t words[8];
    for (size_t v = 0; v < count; ++v) {
        const int wordCount = keys.Words(v, words);
        const uint32_t hash = VertexKeys::Hash(words, wordCount);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Entry& entry = table[at];
            // Entries are never removed, so a free slot proves that the key has not occurred
            // before.
            if (entry.vertex < 0) {
                entry = {static_cast<int32_t>(v), hash};
                canonical[v] = static_cast<int32_t>(v);
                break;
            }
            // Comparing the stored hash first avoids rebuilding the other key for most mismatches;
            // the full comparison is still needed because different keys can share a hash.
            if (entry.hash == hash && keys.Same(static_cast<size_t>(entry.vertex), words, wordCount)) {
                canonical[v] = entry.vertex;
                ++merged;
                break;
            }
        }
    }
    return canonical;
}

} // namespace

WeldReport WeldMesh(ImportedMesh& mesh) {
    WeldReport report;
    const size_t inputVertices = mesh.positions.size();
    if (mesh.hasTexCoords() && mesh.texCoords.size() != inputVertices) mesh.texCoords.clear();
    if (mesh.normals.size() != inputVertices) mesh.normals.clear();
    const std::vector<int32_t> canonical = FirstOfEachKey(mesh, report.mergedVertices);

    // Triangles over canonical vertices; new numbers in order of first use.
    std::vector<int32_t> renumbered(inputVertices, -1);
    ImportedMesh cleaned;
    cleaned.name = mesh.name;
    cleaned.material = mesh.material;
    cleaned.triangles.reserve(mesh.triangles.size());
    // An upper bound: vertices without a triangle are only known after the loop.
    const size_t kept = inputVertices - report.mergedVertices;
    cleaned.positions.reserve(kept);
    if (mesh.hasTexCoords()) cleaned.texCoords.reserve(kept);
    if (!mesh.normals.empty()) cleaned.normals.reserve(kept);
    for (const auto& triangle : mesh.triangles) {
        bool inRange = true;
        for (const int32_t corner : triangle)
            if (corner < 0 || static_cast<size_t>(corner) >= inputVertices) inRange = false;
        // Must come before the corners are used as indices into canonical.
        if (!inRange) {
            ++report.droppedTriangles;
            continue;
        }
        const int32_t a = canonical[triangle[0]], b = canonical[triangle[1]], c = canonical[triangle[2]];
        // Tested after welding: if vertex 2 is a copy of vertex 0, triangle (0, 1, 2) becomes (0,
        // 1, 0) and goes.
        if (a == b || b == c || c == a) {
            ++report.droppedTriangles;
            continue;
        }
        std::array<int32_t, 3> corners{};
        const int32_t sources[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            // A reference, so the new number is remembered for later triangles. If the first kept
            // triangle is (5, 2, 7), those vertices become 0, 1 and 2.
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
    // With 10 vertices read, 3 merged and 5 written, 2 were unused. Vertices named only by dropped
    // triangles count here too.
    report.removedUnusedVertices = inputVertices - report.mergedVertices - cleaned.positions.size();
    mesh = std::move(cleaned);
    return report;
}

} // namespace vistrel
