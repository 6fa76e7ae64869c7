/*
 * Splits vertices along creases by grouping the corners around each one. SplitHardEdges builds the
 * face normals and the vertex-to-corner table once, then visits the original vertices in turn,
 * joining corners through shared edges and pointing each group beyond the first at an appended
 * copy. Triangles are rewritten during the walk, but faces keep their order and corners their
 * numbers, so both tables stay valid.
 */
#include "authoring/HardEdges.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vistrel {
namespace {

// Sets over 0 .. count - 1, restarted for each vertex with its storage kept: half a
// million vertices each allocating their own cost more than the grouping itself.
struct DisjointSets {
    std::vector<int32_t> parent;
    void Restart(size_t count) {
        parent.resize(count);
        std::iota(parent.begin(), parent.end(), 0);
    }
    int32_t Find(int32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        // The smaller index becomes the root, so corner 0 is the root of its own group;
        // SplitHardEdges relies on this to let that group keep the vertex.
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

std::vector<Vec3> FaceNormals(const ImportedMesh& mesh) {
    std::vector<Vec3> normals;
    normals.reserve(mesh.triangles.size());
    for (const auto& t : mesh.triangles) {
        const Vec3 a = mesh.positions[t[0]], b = mesh.positions[t[1]], c = mesh.positions[t[2]];
        Vec3 n = Cross(b - a, c - a);
        // A zero vector marks a face without a usable direction, which SplitHardEdges tests for.
        // One infinite or NaN component makes the whole sum non-finite.
        if (!Normalize(n) || !std::isfinite(n.x + n.y + n.z)) n = Vec3{};
        normals.push_back(n);
    }
    return normals;
}

// The corners (face * 3 + k) using each vertex, as offsets into one array.
struct CornersOfVertex {
    std::vector<int32_t> start; // vertex v's corners are corner[start[v] .. start[v + 1])
    std::vector<int32_t> corner;
};

CornersOfVertex GatherCorners(const ImportedMesh& mesh) {
    CornersOfVertex gathered;
    gathered.start.assign(mesh.positions.size() + 1, 0);
    for (const auto& t : mesh.triangles)
        for (const int32_t v : t) ++gathered.start[v + 1];
    // Counts sit one slot late, so the running sum yields starts: counts 2, 0, 3 are stored as 0,
    // 2, 0, 3 and become 0, 2, 2, 5.
    std::partial_sum(gathered.start.begin(), gathered.start.end(), gathered.start.begin());
    gathered.corner.resize(mesh.triangles.size() * 3);
    std::vector<int32_t> fill(gathered.start.begin(), gathered.start.end() - 1);
    for (size_t f = 0; f < mesh.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k) gathered.corner[fill[mesh.triangles[f][k]]++] = static_cast<int32_t>(f * 3 + k);
    return gathered;
}

} // namespace

size_t SplitHardEdges(ImportedMesh& mesh, float creaseDegrees) {
    // NaN returns here too. At 180 the grouping below would still part faces that touch only at a
    // point, since it joins across edges alone.
    if (mesh.triangles.empty() || !(creaseDegrees < 180.0f)) return 0;
    const float cosCrease = static_cast<float>(std::cos(std::max(creaseDegrees, 0.0f) * kDegreesToRadians));
    const std::vector<Vec3> faceNormal = FaceNormals(mesh);
    const CornersOfVertex corners = GatherCorners(mesh);
    const size_t vertexCount = mesh.positions.size();

    std::vector<std::pair<int32_t, int32_t>> byNeighbour; // (other vertex of an edge, local corner)
    std::vector<int32_t> copyOfGroup;
    DisjointSets groups;
    for (size_t v = 0; v < vertexCount; ++v) {
        const int32_t first = corners.start[v], count = corners.start[v + 1] - first;
        if (count < 2) continue;
        // Two corners of this vertex whose faces share an edge name the same other vertex.
        byNeighbour.clear();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t c = corners.corner[first + i];
            const auto& t = mesh.triangles[c / 3];
            // An earlier vertex may already appear here as a copy. Faces joined across an edge
            // received the same copy there, so they still match at this end.
            byNeighbour.emplace_back(t[(c % 3 + 1) % 3], i);
            byNeighbour.emplace_back(t[(c % 3 + 2) % 3], i);
        }
        std::sort(byNeighbour.begin(), byNeighbour.end());
        groups.Restart(static_cast<size_t>(count));
        for (size_t e = 1; e < byNeighbour.size(); ++e) {
            if (byNeighbour[e].first != byNeighbour[e - 1].first) continue;
            const int32_t a = byNeighbour[e - 1].second, b = byNeighbour[e].second;
            const Vec3 na = faceNormal[corners.corner[first + a] / 3], nb = faceNormal[corners.corner[first + b] / 3];
            const bool noArea = Dot(na, na) == 0.0f || Dot(nb, nb) == 0.0f;
            // A larger cosine is a smaller angle: at 40 degrees the limit is about 0.766, so a
            // cube's perpendicular faces, with dot product 0, are not joined.
            if (noArea || Dot(na, nb) >= cosCrease) groups.Join(a, b);
        }
        // The group of the first corner keeps the vertex; the others get copies.
        copyOfGroup.assign(static_cast<size_t>(count), -1);
        copyOfGroup[0] = static_cast<int32_t>(v);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t root = groups.Find(i);
            if (copyOfGroup[root] < 0) {
                copyOfGroup[root] = static_cast<int32_t>(mesh.positions.size());
                mesh.positions.push_back(mesh.positions[v]);
                if (mesh.hasTexCoords()) mesh.texCoords.push_back(mesh.texCoords[v]);
                if (!mesh.normals.empty()) mesh.normals.push_back(mesh.normals[v]);
            }
            const int32_t c = corners.corner[first + i];
            mesh.triangles[c / 3][c % 3] = copyOfGroup[root];
        }
    }
    return mesh.positions.size() - vertexCount;
}

} // namespace vistrel
