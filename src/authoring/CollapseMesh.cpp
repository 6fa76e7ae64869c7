/*
 * Builds the indexed triangle mesh that edge collapses work on from an imported vertex and
 * triangle list. The input is validated first, so the later steps can index by corner without
 * range checks. Faces are then linked across shared edges, sorted into connected groups, and
 * vertices whose faces do not form one closed fan are frozen. The freezing step walks from face to
 * face, so it needs the links, the valences and one starting face per vertex to be in place. The
 * ring query makes the same kind of walk on the finished mesh.
 */
#include "authoring/CollapseMesh.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vistrel {
namespace {

// Union-find over vertices with path halving.
int32_t Root(std::vector<int32_t>& parent, int32_t v) {
    // Each step points v at its grandparent and jumps there, so paths shorten as they are read.
    // With the chain 3 -> 2 -> 1 -> 0, a call for 3 sets parent[3] to 1, moves to 1 and ends at 0.
    while (parent[v] != v) {
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

// Stops at the first problem and describes it in `error`, which stays untouched on success. A mesh
// with no vertices and no triangles passes.
bool CheckInput(const ImportedMesh& mesh, AuthoringReport& error) {
    const size_t vertexCount = mesh.positions.size();
    if (vertexCount > static_cast<size_t>(INT32_MAX) || mesh.triangles.size() > static_cast<size_t>(INT32_MAX)) {
        error = {AuthoringProblem::MeshTooLarge, {mesh.name}};
        return false;
    }
    if (mesh.hasTexCoords() && mesh.texCoords.size() != vertexCount) {
        error = {AuthoringProblem::PartialTexCoords, {mesh.name}};
        return false;
    }
    std::vector<uint8_t> used(vertexCount, 0);
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
        const auto& t = mesh.triangles[f];
        for (const int32_t corner : t) {
            if (corner < 0 || static_cast<size_t>(corner) >= vertexCount) {
                error = {AuthoringProblem::TriangleVertexOutOfRange,
                         {mesh.name, std::to_string(f), std::to_string(corner), std::to_string(vertexCount)}};
                return false;
            }
            // Reached only after the range test above, which keeps this write inside the array.
            used[static_cast<size_t>(corner)] = 1;
        }
        if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0]) {
            error = {AuthoringProblem::TriangleRepeatsVertex, {mesh.name, std::to_string(f)}};
            return false;
        }
    }
    for (size_t v = 0; v < vertexCount; ++v) {
        const Vec3 p = mesh.positions[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            error = {AuthoringProblem::VertexNotFinite, {mesh.name, std::to_string(v)}};
            return false;
        }
        if (!used[v]) {
            error = {AuthoringProblem::VertexUnused, {mesh.name, std::to_string(v)}};
            return false;
        }
    }
    return true;
}

// Pairs each edge's two faces. Half-edges are bucketed by their smaller vertex, so the
// partner of each is found among the few edges of one vertex.
void LinkNeighbours(CollapseMesh& m) {
    const int32_t vertexCount = m.vertexCount();
    const int32_t faceCount = m.faceCount();
    // Counts go one slot late so that the running sum turns them into start offsets: buckets of 2,
    // 0 and 3 half-edges give 0, 2, 2, 5, and bucket v spans bucketStart[v] up to bucketStart[v +
    // 1].
    std::vector<int32_t> bucketStart(static_cast<size_t>(vertexCount) + 1, 0);
    for (int32_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) bucketStart[std::min(m.corners[f][k], m.corners[f][(k + 1) % 3]) + 1] += 1;
    std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());
    std::vector<int32_t> halfEdges(static_cast<size_t>(faceCount) * 3); // face * 3 + k
    // A separate write cursor per bucket, because bucketStart is still needed below for the bucket
    // limits.
    std::vector<int32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (int32_t f = 0; f < faceCount; ++f)
        for (int k = 0; k < 3; ++k)
            halfEdges[fill[std::min(m.corners[f][k], m.corners[f][(k + 1) % 3])]++] = f * 3 + k;

    // A half-edge number h unpacks to face h / 3 and edge h % 3, which runs from that corner to
    // the next: 7 is edge 1 of face 2, from corner 1 to corner 2.
    auto from = [&](int32_t h) { return m.corners[h / 3][h % 3]; };
    auto to = [&](int32_t h) { return m.corners[h / 3][(h % 3 + 1) % 3]; };
    for (int32_t v = 0; v < vertexCount; ++v) {
        // Within the bucket, the half-edges of one undirected edge become a run.
        auto otherEnd = [&](int32_t h) { return from(h) == v ? to(h) : from(h); };
        const auto first = halfEdges.begin() + bucketStart[v];
        const auto last = halfEdges.begin() + bucketStart[v + 1];
        std::sort(first, last, [&](int32_t a, int32_t b) { return otherEnd(a) < otherEnd(b); });
        for (auto run = first; run != last;) {
            auto runEnd = run;
            while (runEnd != last && otherEnd(*runEnd) == otherEnd(*run)) ++runEnd;
            // Exactly two faces using the edge in opposite directions are neighbours;
            // anything else leaves the edge a boundary of every face on it.
            if (runEnd - run == 2 && from(run[0]) == to(run[1]) && to(run[0]) == from(run[1])) {
                m.neighbours[run[0] / 3][run[0] % 3] = run[1] / 3;
                m.neighbours[run[1] / 3][run[1] % 3] = run[0] / 3;
            }
            run = runEnd;
        }
    }
}

// Components through shared vertices, numbered in order of their first face.
void AssignGroups(CollapseMesh& m) {
    std::vector<int32_t> parent(static_cast<size_t>(m.vertexCount()));
    std::iota(parent.begin(), parent.end(), 0);
    for (const auto& c : m.corners) {
        const int32_t a = Root(parent, c[0]);
        for (int k = 1; k < 3; ++k) {
            const int32_t b = Root(parent, c[k]);
            // Hanging b under a keeps a as the root, so it stays valid for the third corner.
            if (a != b) parent[b] = a;
        }
    }
    std::vector<int32_t> groupOfRoot(static_cast<size_t>(m.vertexCount()), -1);
    m.groupCount = 0;
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        int32_t& group = groupOfRoot[Root(parent, m.corners[f][0])];
        // Components past the limit share the last number, which keeps it below kMaxGroups: with a
        // limit of 4, the fifth component gets min(4, 3) = 3.
        if (group < 0) group = std::min(m.groupCount++, kMaxGroups - 1);
        m.faceGroup[f] = static_cast<uint16_t>(group);
    }
    m.groupCount = std::min(m.groupCount, kMaxGroups);
}

} // namespace

// Recomputes the flag of every vertex from the current links, valences and starting faces,
// overwriting what was there.
void FreezeVertices(CollapseMesh& m) {
    for (int32_t v = 0; v < m.vertexCount(); ++v) {
        if (m.valence[v] == 0) {
            m.vertexFrozen[v] = 1;
            continue;
        }
        const int32_t start = m.vertexFace[v];
        int32_t face = start, seen = 0;
        bool closed = false;
        // The bound ends the walk after at most valence + 1 steps, even if it never meets the
        // start again. An interior vertex with 6 faces is back at the start with seen = 6. Where
        // two closed fans of 6 touch at one vertex, the valence is 12 but the walk closes at 6, so
        // the vertex is frozen.
        while (seen <= m.valence[v]) {
            ++seen;
            face = NextFaceAround(m, face, v);
            if (face == kNoFace) break;
            if (face == start) {
                closed = true;
                break;
            }
        }
        // Fewer than three faces cannot close a fan of a manifold (two faces back to back).
        m.vertexFrozen[v] = !(closed && seen == m.valence[v] && seen >= 3);
    }
}

// On false, `m` is left as it was, since validation comes before the first write to it.
bool BuildCollapseMesh(const ImportedMesh& mesh, CollapseMesh& m, AuthoringReport& error) {
    if (!CheckInput(mesh, error)) return false;
    const size_t vertexCount = mesh.positions.size();
    const size_t faceCount = mesh.triangles.size();
    m = CollapseMesh{};
    m.positions = mesh.positions;
    m.texCoords = mesh.texCoords;
    m.corners = mesh.triangles;
    m.neighbours.assign(faceCount, {kNoFace, kNoFace, kNoFace});
    m.faceGroup.assign(faceCount, 0);
    m.faceAlive.assign(faceCount, 1);
    m.vertexAlive.assign(vertexCount, 1);
    m.vertexFrozen.assign(vertexCount, 0);
    m.vertexFace.assign(vertexCount, kNoFace);
    m.valence.assign(vertexCount, 0);
    for (int32_t f = 0; f < static_cast<int32_t>(faceCount); ++f)
        for (const int32_t v : m.corners[f]) {
            // The last face listed wins. Any face would do for a closed fan, as the walk around it
            // reaches all the others.
            m.vertexFace[v] = f;
            m.valence[v] += 1;
        }
    m.aliveFaces = static_cast<int32_t>(faceCount);
    m.aliveVertices = static_cast<int32_t>(vertexCount);
    LinkNeighbours(m);
    AssignGroups(m);
    FreezeVertices(m);
    return true;
}

// Takes one vertex per face, the corner after `vertex`. Around a closed fan that yields each
// neighbour once; an open fan would miss the neighbour at one end.
void RingOf(const CollapseMesh& mesh, int32_t vertex, std::vector<int32_t>& ring) {
    ring.clear();
    ForEachCornerAround(mesh, vertex, [&](int32_t face, int corner) {
        ring.push_back(mesh.corners[face][(corner + 1) % 3]);
        return true;
    });
}

} // namespace vistrel
