/*
 * Makes meshes together with the split records that rebuild them. Closed meshes are built first,
 * then CollapseGreedily shrinks a copy edge by edge; CollapseEdge writes down for each step the
 * record that undoes it, and the records are stored in reverse, so that applying them to the base
 * leads back to the full mesh. A collapse empties slots without renumbering the rest, which keeps
 * the indices in the records valid. PadSlots moves a result to larger slot numbers, and the
 * remaining functions turn fixtures into scene objects or into split stream bytes.
 */
#include "support/SplitFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace vistrel::testing {
namespace {

// ---- Building closed meshes -------------------------------------------------------

// Links every face's neighbour k to the face holding the reversed edge k.
void LinkNeighbours(FixtureMesh& mesh) {
    // Two faces that agree in orientation run their shared edge in opposite directions, so looking
    // up the reversed edge finds the other face. In the octahedron, face 0 (0, 2, 4) has the edge
    // 0 to 2, and face 4 (2, 0, 5) holds 2 to 0, so neighbours[0] of face 0 becomes 4. The map is
    // filled completely first, because the partner may sit in a later slot.
    std::map<std::pair<int32_t, int32_t>, int32_t> faceOfEdge; // directed edge -> face slot
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        const FixtureFace& face = *mesh.faces[f];
        for (int k = 0; k < 3; ++k) faceOfEdge[{face.corners[k], face.corners[(k + 1) % 3]}] = static_cast<int32_t>(f);
    }
    for (auto& slot : mesh.faces) {
        if (!slot) continue;
        for (int k = 0; k < 3; ++k) {
            const auto it = faceOfEdge.find({slot->corners[(k + 1) % 3], slot->corners[k]});
            slot->neighbours[k] = it == faceOfEdge.end() ? -1 : it->second;
        }
    }
}

// One group record per group number used by the faces, counting its faces and vertices.
void BuildGroupRecords(FixtureMesh& mesh) {
    // The highest group number sets the count, so a number skipped by the faces still gets a
    // record, with zero counts.
    int32_t groupCount = 0;
    for (const auto& face : mesh.faces)
        if (face) groupCount = std::max<int32_t>(groupCount, face->group + 1);
    mesh.groups.assign(static_cast<size_t>(groupCount), FixtureGroup{});
    // Sets, so that a corner shared by several faces counts once: the octahedron's 8 faces have 24
    // corners but 6 vertices.
    std::vector<std::set<int32_t>> verticesOf(static_cast<size_t>(groupCount));
    std::vector<bool> anchored(static_cast<size_t>(groupCount), false);
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        const FixtureFace& face = *mesh.faces[f];
        FixtureGroup& group = mesh.groups[face.group];
        if (!anchored[face.group]) group.anchorFace = static_cast<int32_t>(f);
        anchored[face.group] = true;
        group.faceCount += 1;
        for (const int32_t corner : face.corners) verticesOf[face.group].insert(corner);
    }
    for (int32_t g = 0; g < groupCount; ++g) {
        mesh.groups[static_cast<size_t>(g)].vertexCount = static_cast<int32_t>(verticesOf[static_cast<size_t>(g)].size());
        mesh.groups[static_cast<size_t>(g)].reserved[0] = 100 + g; // carried values, not zero
        mesh.groups[static_cast<size_t>(g)].reserved[1] = -7;
    }
}

void AddFace(FixtureMesh& mesh, int32_t a, int32_t b, int32_t c, uint16_t group, uint16_t material) {
    FixtureFace face;
    face.corners[0] = a;
    face.corners[1] = b;
    face.corners[2] = c;
    face.group = group;
    face.material = material;
    mesh.faces.emplace_back(face);
}

void AddOctahedron(FixtureMesh& mesh, Vec3 offset, uint16_t group, bool alternateMaterials) {
    const int32_t first = static_cast<int32_t>(mesh.vertices.size());
    const Vec3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        FixtureVertex vertex;
        vertex.position = corners[i] + offset;
        vertex.u = 0.125f * static_cast<float>(i);  // dyadic, so midpoints are exact
        vertex.v = 1.0f - 0.0625f * static_cast<float>(i);
        mesh.vertices.emplace_back(vertex);
    }
    // Each triple turns counter-clockwise seen from outside; the first four meet at the top vertex
    // 4, the last four at the bottom vertex 5.
    const int32_t faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                 {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int f = 0; f < 8; ++f) {
        const uint16_t material = alternateMaterials ? static_cast<uint16_t>(f % 2) : 0;
        AddFace(mesh, first + faces[f][0], first + faces[f][1], first + faces[f][2], group, material);
    }
}

Vec3 Unit(Vec3 v) {
    Normalize(v);
    return v;
}

// ---- Consistency of a fixture mesh (the collapses must keep it a closed manifold) --

void RequireClosedManifold(const FixtureMesh& mesh, const char* when) {
    // Each edge must lead to an occupied face that holds the reversed edge and points back at this
    // one. Throws at the first violation, so a broken fixture stops the test at its source and not
    // in the code that uses it. Group counts are not compared here.
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        const FixtureFace& face = *mesh.faces[f];
        for (int k = 0; k < 3; ++k) {
            const int32_t a = face.corners[k];
            const int32_t b = face.corners[(k + 1) % 3];
            const int32_t n = face.neighbours[k];
            const bool ok = a != b && n >= 0 && static_cast<size_t>(n) < mesh.faces.size() && mesh.faces[n] &&
                            a >= 0 && static_cast<size_t>(a) < mesh.vertices.size() && mesh.vertices[a];
            if (!ok) throw std::logic_error(std::string("fixture mesh broken ") + when + " at face " + std::to_string(f));
            const FixtureFace& other = *mesh.faces[n];
            bool back = false;
            for (int j = 0; j < 3; ++j)
                back |= other.corners[j] == b && other.corners[(j + 1) % 3] == a && other.neighbours[j] == static_cast<int32_t>(f);
            if (!back)
                throw std::logic_error(std::string("fixture adjacency broken ") + when + " at face " + std::to_string(f));
        }
    }
}

// ---- Collapse helpers ---------------------------------------------------------------

int CornerOf(const FixtureFace& face, int32_t vertex) {
    for (int k = 0; k < 3; ++k)
        if (face.corners[k] == vertex) return k;
    return -1;
}

std::set<int32_t> NeighbourVertices(const FixtureMesh& mesh, int32_t vertex) {
    // An ordered set: CollapseEdge intersects two of them, which needs sorted input, and
    // CollapseGreedily tries them from the lowest slot up, which keeps its result repeatable.
    std::set<int32_t> around;
    for (const auto& face : mesh.faces) {
        if (!face || CornerOf(*face, vertex) < 0) continue;
        for (const int32_t corner : face->corners)
            if (corner != vertex) around.insert(corner);
    }
    return around;
}

bool Fail(std::string* why, const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
}

// The face holding the directed edge from -> to, and the corner of `from` in it.
bool FindDirectedEdge(const FixtureMesh& mesh, int32_t from, int32_t to, int32_t& faceSlot, int& corner) {
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        const int k = CornerOf(*mesh.faces[f], from);
        if (k >= 0 && mesh.faces[f]->corners[(k + 1) % 3] == to) {
            faceSlot = static_cast<int32_t>(f);
            corner = k;
            return true;
        }
    }
    return false;
}

void ReplaceNeighbour(FixtureFace& face, int32_t from, int32_t to) {
    // Replaces the first match only: CollapseEdge has made sure that an outer face does not meet
    // the removed face along both of its outer edges.
    for (int32_t& n : face.neighbours)
        if (n == from) {
            n = to;
            return;
        }
}

// ---- Little-endian writing ----------------------------------------------------------

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>((value >> (8 * k)) & 0xFF));
}
void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }
void PutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}
void PutIndex(std::vector<uint8_t>& out, int32_t value, bool wide) {
    if (wide)
        PutI32(out, value);
    else
        PutU16(out, static_cast<uint16_t>(value));
}

} // namespace

FixtureMesh OctahedronMesh(bool withTexCoords) {
    FixtureMesh mesh;
    mesh.name = withTexCoords ? "octahedron-uv" : "octahedron";
    mesh.hasTexCoords = withTexCoords;
    AddOctahedron(mesh, {0, 0, 0}, 0, false);
    LinkNeighbours(mesh);
    BuildGroupRecords(mesh);
    RequireClosedManifold(mesh, "after building");
    return mesh;
}

FixtureMesh TwoOctahedraMesh() {
    FixtureMesh mesh;
    mesh.name = "two-octahedra";
    AddOctahedron(mesh, {0, 0, 0}, 0, true);
    // Shifted by 4 along x, it spans 3 to 5 while the first spans -1 to 1; the two share no
    // vertex, so each group is a closed component of its own. Together they have 12 vertices and
    // 16 faces.
    AddOctahedron(mesh, {4, 0, 0}, 1, true);
    LinkNeighbours(mesh);
    BuildGroupRecords(mesh);
    RequireClosedManifold(mesh, "after building");
    return mesh;
}

FixtureMesh IcosphereMesh() {
    // The icosahedron's 12 corners (0, +-1, +-phi) cyclically; its faces are the triples
    // whose three edges have the shortest length 2, turned to face outwards.
    const float phi = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> points;
    for (const float a : {-1.0f, 1.0f})
        for (const float b : {-phi, phi}) {
            points.push_back({0, a, b});
            points.push_back({a, b, 0});
            points.push_back({b, 0, a});
        }
    // Must run on the points before they are scaled, while edges have length 2; the next longer
    // distance is 2 * phi, about 3.24, so the tolerance cannot confuse them.
    auto isEdge = [&](size_t i, size_t j) { return std::fabs(Length(points[i] - points[j]) - 2.0f) < 1e-3f; };
    std::vector<std::array<int32_t, 3>> triangles;
    for (size_t i = 0; i < 12; ++i)
        for (size_t j = i + 1; j < 12; ++j)
            for (size_t k = j + 1; k < 12; ++k) {
                if (!isEdge(i, j) || !isEdge(j, k) || !isEdge(i, k)) continue;
                std::array<int32_t, 3> t = {int32_t(i), int32_t(j), int32_t(k)};
                const Vec3 normal = Cross(points[j] - points[i], points[k] - points[i]);
                // The solid is centred on the origin, so the sum of the corners points outwards. A
                // normal against it means clockwise order, and swapping two corners turns the face
                // round.
                if (Dot(normal, points[i] + points[j] + points[k]) < 0) std::swap(t[1], t[2]);
                triangles.push_back(t);
            }

    // One subdivision: a vertex at each edge's midpoint, pushed onto the unit sphere.
    for (Vec3& p : points) p = Unit(p);
    std::map<std::pair<int32_t, int32_t>, int32_t> midpointOf;
    auto midpoint = [&](int32_t a, int32_t b) {
        // The smaller number comes first in the key, so the two triangles at an edge, which run it
        // in opposite directions, get the same midpoint. With separate midpoints the mesh would be
        // open along that edge. The 30 edges add 30 points to the 12.
        const auto key = std::minmax(a, b);
        const auto it = midpointOf.find(key);
        if (it != midpointOf.end()) return it->second;
        points.push_back(Unit(points[size_t(a)] + points[size_t(b)]));
        return midpointOf[key] = static_cast<int32_t>(points.size() - 1);
    };

    FixtureMesh mesh;
    mesh.name = "icosphere";
    mesh.hasTexCoords = true;
    std::vector<std::array<int32_t, 3>> faces;
    for (const auto& t : triangles) {
        // Each triangle gives three corner faces and a middle one, all turning like the triangle
        // itself: 20 triangles become 80 faces over 42 vertices.
        const int32_t ab = midpoint(t[0], t[1]), bc = midpoint(t[1], t[2]), ca = midpoint(t[2], t[0]);
        faces.push_back({t[0], ab, ca});
        faces.push_back({t[1], bc, ab});
        faces.push_back({t[2], ca, bc});
        faces.push_back({ab, bc, ca});
    }
    for (const Vec3& p : points) {
        FixtureVertex vertex;
        vertex.position = p;
        // Longitude and polar angle scaled to 0..1. The clamp keeps acos away from arguments that
        // rounding has pushed just beyond 1, where it returns NaN.
        vertex.u = 0.5f + std::atan2(p.y, p.x) / 6.2831853f;
        vertex.v = std::acos(std::clamp(p.z, -1.0f, 1.0f)) / 3.14159265f;
        mesh.vertices.emplace_back(vertex);
    }
    // Faces start at different corners, so that the splits use every corner value.
    for (size_t f = 0; f < faces.size(); ++f) {
        // Four consecutive faces share a parent triangle and the same turn. Face 5 has 5 / 4 = 1,
        // so it starts at its second corner; the cyclic shift keeps the orientation.
        const size_t turn = (f / 4) % 3;
        AddFace(mesh, faces[f][turn], faces[f][(turn + 1) % 3], faces[f][(turn + 2) % 3], 0, static_cast<uint16_t>(f % 3));
    }
    LinkNeighbours(mesh);
    BuildGroupRecords(mesh);
    RequireClosedManifold(mesh, "after building");
    return mesh;
}

bool CollapseEdge(FixtureMesh& mesh, int32_t kept, int32_t removed, FixtureSplit& split, std::string* why) {
    // Collapses the edge s-t into s and fills split with the record that reverses it. Every
    // refusal comes before the first write, so on false the mesh and split are unchanged and only
    // why is set. Worked case on the fresh octahedron, s = 2 and t = 0: the left face is 4, the
    // right face 0, l = 5 and r = 4, faces 3 and 7 move, and the kept vertex ends at (0.5, 0.5,
    // 0).
    const int32_t s = kept, t = removed;
    auto present = [&](int32_t v) { return v >= 0 && size_t(v) < mesh.vertices.size() && mesh.vertices[size_t(v)]; };
    if (!present(s) || !present(t) || s == t) return Fail(why, "vertices not present");

    int32_t leftFace = -1, rightFace = -1;
    int c = 0, d = 0;
    if (!FindDirectedEdge(mesh, s, t, leftFace, c) || !FindDirectedEdge(mesh, t, s, rightFace, d))
        return Fail(why, "no edge with two faces");
    FixtureFace& left = *mesh.faces[size_t(leftFace)];
    FixtureFace& right = *mesh.faces[size_t(rightFace)];
    if (left.neighbours[c] != rightFace || right.neighbours[d] != leftFace) return Fail(why, "faces not adjacent");
    const int32_t l = left.corners[(c + 2) % 3];
    const int32_t r = right.corners[(d + 2) % 3];
    // Index 0 is the face across the edge after the shared one, index 1 the face across the edge
    // after that. On the left these are the edges t-l and l-s, on the right s-r and r-t. In the
    // octahedron case leftOuter is {7, 5} and rightOuter {1, 3}.
    const int32_t leftOuter[2] = {left.neighbours[(c + 1) % 3], left.neighbours[(c + 2) % 3]};
    const int32_t rightOuter[2] = {right.neighbours[(d + 1) % 3], right.neighbours[(d + 2) % 3]};
    for (const int32_t outer : {leftOuter[0], leftOuter[1], rightOuter[0], rightOuter[1]})
        if (outer < 0 || outer == leftFace || outer == rightFace) return Fail(why, "outer neighbour missing");
    if (l == r || leftOuter[0] == leftOuter[1] || rightOuter[0] == rightOuter[1]) return Fail(why, "degenerate edge");

    // Link condition: s and t share exactly the two vertices opposite the edge.
    const std::set<int32_t> aroundS = NeighbourVertices(mesh, s), aroundT = NeighbourVertices(mesh, t);
    std::vector<int32_t> common;
    std::set_intersection(aroundS.begin(), aroundS.end(), aroundT.begin(), aroundT.end(), std::back_inserter(common));
    // A third common neighbour means that merging would pinch the surface. After the octahedron
    // case above, vertices 1 and 2 share 3, 4 and 5, so collapsing their edge is refused.
    if (common != std::vector<int32_t>{std::min(l, r), std::max(l, r)}) return Fail(why, "link condition fails");

    const uint16_t group = left.group;
    if (right.group != group || mesh.faces[size_t(leftOuter[0])]->group != group) return Fail(why, "edge between groups");
    FixtureGroup& groupRecord = mesh.groups[group];
    // Four vertices make a tetrahedron, the smallest closed triangle mesh, so a group stops there.
    // The test takes the group to be one component.
    if (groupRecord.vertexCount <= 4) return Fail(why, "component too small");

    VertexSplit& record = split.record;
    record = VertexSplit{};
    split.objectIndex = 0;
    split.groupIndex = group;
    // The faces around t, apart from the two that vanish, in ascending slot order; these are the
    // ones whose corner t becomes s and which a split must hand back.
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        if (mesh.faces[f] && int32_t(f) != leftFace && int32_t(f) != rightFace && CornerOf(*mesh.faces[f], t) >= 0)
            record.movedFaces.push_back(static_cast<int32_t>(f));
    record.movedFaceCount = static_cast<uint16_t>(record.movedFaces.size());
    record.leftMaterial = left.material;
    record.rightMaterial = right.material;
    record.leftCorner = static_cast<int8_t>(c);
    record.rightCorner = static_cast<int8_t>(d);
    record.splitVertex = s;
    record.newVertex = t;
    record.leftVertex = l;
    record.rightVertex = r;
    record.leftFace = leftFace;
    record.rightFace = rightFace;
    record.leftOuter[0] = leftOuter[0];
    record.leftOuter[1] = leftOuter[1];
    record.rightOuter[0] = rightOuter[0];
    record.rightOuter[1] = rightOuter[1];

    // The kept vertex goes to the midpoint; apply moves the two apart by half the difference.
    FixtureVertex& sv = *mesh.vertices[size_t(s)];
    const FixtureVertex& tv = *mesh.vertices[size_t(t)];
    // Computed before sv moves, and directed from s to t. With x = 0 at s and 1 at t, delta is 0.5
    // and s goes to 0.5; adding delta restores t, subtracting it restores s.
    record.delta = (tv.position - sv.position) * 0.5f;
    record.deltaTexCoord[0] = (tv.u - sv.u) * 0.5f;
    record.deltaTexCoord[1] = (tv.v - sv.v) * 0.5f;
    sv.position = (sv.position + tv.position) * 0.5f;
    sv.u = (sv.u + tv.u) * 0.5f;
    sv.v = (sv.v + tv.v) * 0.5f;

    for (const int32_t m : record.movedFaces) {
        FixtureFace& face = *mesh.faces[size_t(m)];
        face.corners[CornerOf(face, t)] = s;
    }
    // Closes the two gaps: the outer faces on each side now meet along the edge where the removed
    // face lay between them.
    ReplaceNeighbour(*mesh.faces[size_t(leftOuter[0])], leftFace, leftOuter[1]);
    ReplaceNeighbour(*mesh.faces[size_t(leftOuter[1])], leftFace, leftOuter[0]);
    ReplaceNeighbour(*mesh.faces[size_t(rightOuter[0])], rightFace, rightOuter[1]);
    ReplaceNeighbour(*mesh.faces[size_t(rightOuter[1])], rightFace, rightOuter[0]);
    mesh.faces[size_t(leftFace)].reset();
    mesh.faces[size_t(rightFace)].reset();
    mesh.vertices[size_t(t)].reset();

    // The bookkeeping an undo does: the anchor leaves the removed faces for leftOuter 0.
    if (groupRecord.anchorFace == leftFace || groupRecord.anchorFace == rightFace) groupRecord.anchorFace = leftOuter[0];
    // A collapse takes two faces and one vertex; splitCount grows by one and so ends as the
    // group's number of records. In the octahedron case the anchor was the removed face 0 and is
    // now 7.
    groupRecord.faceCount -= 2;
    groupRecord.vertexCount -= 1;
    groupRecord.splitCount += 1;
    RequireClosedManifold(mesh, "after a collapse");
    return true;
}

KnownSplitMesh CollapseGreedily(const FixtureMesh& full, int maxCollapses) {
    KnownSplitMesh known;
    known.full = full;
    known.base = full;
    std::vector<FixtureSplit> collapses;
    auto groupOfVertex = [&](int32_t vertex) -> int {
        for (const auto& face : known.base.faces)
            if (face && CornerOf(*face, vertex) >= 0) return face->group;
        return -1;
    };
    // Groups take turns, so that records of different groups interleave in the stream. The two
    // octahedra allow two collapses each, made in the group order 0, 1, 0, 1; a group with nothing
    // left to collapse is passed over by the next attempt.
    int nextGroup = 0;
    const int groupCount = static_cast<int>(full.groups.size());
    while (static_cast<int>(collapses.size()) < maxCollapses) {
        bool collapsed = false;
        for (int attempt = 0; attempt < groupCount && !collapsed; ++attempt) {
            const int group = (nextGroup + attempt) % groupCount;
            for (int32_t t = 0; t < int32_t(known.base.vertices.size()) && !collapsed; ++t) {
                if (!known.base.vertices[size_t(t)] || groupOfVertex(t) != group) continue;
                for (const int32_t s : NeighbourVertices(known.base, t)) {
                    FixtureSplit split;
                    if (CollapseEdge(known.base, s, t, split)) {
                        // The first collapse gets the highest priority: with a limit of 100 the
                        // octahedron's two collapses get 100 and 99, and since the order is
                        // reversed below, priorities rise along the stream.
                        split.record.priority = static_cast<float>(maxCollapses - collapses.size());
                        collapses.push_back(split);
                        collapsed = true;
                        nextGroup = (group + 1) % groupCount;
                        break;
                    }
                }
            }
        }
        if (!collapsed) break;
    }
    // Splits undo collapses from the last to the first, since a later collapse may have changed
    // faces and vertices that an earlier one left behind.
    known.splits.assign(collapses.rbegin(), collapses.rend());
    // The anchors of the full mesh are those of the base: applying splits never moves them.
    for (size_t g = 0; g < full.groups.size(); ++g) {
        known.full.groups[g].anchorFace = known.base.groups[g].anchorFace;
        known.full.groups[g].splitCount = known.base.groups[g].splitCount;
    }
    return known;
}

KnownSplitMesh KnownOctahedron(bool withTexCoords) { return CollapseGreedily(OctahedronMesh(withTexCoords), 100); }
// At most 30 of the 42 vertices go, so the base keeps at least 12.
KnownSplitMesh KnownIcosphere() { return CollapseGreedily(IcosphereMesh(), 30); }
KnownSplitMesh KnownTwoGroups() { return CollapseGreedily(TwoOctahedraMesh(), 100); }

KnownSplitMesh PadSlots(const KnownSplitMesh& known, int32_t vertexSlots, int32_t faceSlots) {
    if (known.splits.empty()) throw std::logic_error("PadSlots needs a split");
    // One vertex and one face in the last slots are enough to bring large indices into the
    // records. For the octahedron these are vertex 1 and face 2: padded to 70000 vertex slots,
    // vertex 1 moves to 69999.
    const int32_t movedVertex = known.splits[0].record.newVertex;
    const int32_t movedFace = known.splits[0].record.leftFace;
    const int32_t lastVertex = vertexSlots - 1, lastFace = faceSlots - 1;
    // Swaps, so that a slot count left as it was keeps every element.
    auto vertexSlot = [&](int32_t v) { return v == movedVertex ? lastVertex : v == lastVertex ? movedVertex : v; };
    auto faceSlot = [&](int32_t f) { return f == movedFace ? lastFace : f == lastFace ? movedFace : f; };

    // The same mapping goes over full, base and the records, so the three still fit together.
    auto remapMesh = [&](const FixtureMesh& mesh) {
        FixtureMesh out = mesh;
        out.vertices.assign(size_t(vertexSlots), std::nullopt);
        out.faces.assign(size_t(faceSlots), std::nullopt);
        if (vertexSlots < int32_t(mesh.vertices.size()) || faceSlots < int32_t(mesh.faces.size()))
            throw std::logic_error("PadSlots cannot shrink a mesh");
        for (size_t v = 0; v < mesh.vertices.size(); ++v) out.vertices[size_t(vertexSlot(int32_t(v)))] = mesh.vertices[v];
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            std::optional<FixtureFace> face = mesh.faces[f];
            if (face) {
                for (int32_t& corner : face->corners) corner = vertexSlot(corner);
                for (int32_t& n : face->neighbours)
                    if (n >= 0) n = faceSlot(n);
            }
            out.faces[size_t(faceSlot(int32_t(f)))] = face;
        }
        for (FixtureGroup& group : out.groups) group.anchorFace = faceSlot(group.anchorFace);
        return out;
    };

    KnownSplitMesh padded;
    padded.full = remapMesh(known.full);
    padded.base = remapMesh(known.base);
    padded.splits = known.splits;
    for (FixtureSplit& split : padded.splits) {
        VertexSplit& r = split.record;
        for (int32_t* v : {&r.splitVertex, &r.newVertex, &r.leftVertex, &r.rightVertex}) *v = vertexSlot(*v);
        for (int32_t* f : {&r.leftFace, &r.rightFace, &r.leftOuter[0], &r.leftOuter[1], &r.rightOuter[0], &r.rightOuter[1]})
            *f = faceSlot(*f);
        for (int32_t& m : r.movedFaces) m = faceSlot(m);
    }
    return padded;
}

std::unique_ptr<MeshObject> BuildMeshObject(const FixtureMesh& mesh) {
    auto object = std::make_unique<MeshObject>();
    object->name = mesh.name;
    object->hasTexCoords = mesh.hasTexCoords ? 1 : 0;
    object->vertices.resize(mesh.vertices.size());
    object->faces.resize(mesh.faces.size());
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        if (!mesh.vertices[v]) continue;
        Vertex& vertex = object->vertices.Create(v);
        vertex.index = static_cast<int32_t>(v);
        vertex.position = mesh.vertices[v]->position;
        if (mesh.hasTexCoords) {
            object->texCoordAt(v)[0] = mesh.vertices[v]->u;
            object->texCoordAt(v)[1] = mesh.vertices[v]->v;
        }
        object->activeVertices += 1;
    }
    // Needs all vertices in place, since a face holds pointers to its corners; each corner vertex
    // is handed the face in turn.
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        Face& face = object->faces.Create(f);
        face.index = static_cast<int32_t>(f);
        object->faces.mark(f).group = mesh.faces[f]->group;
        object->faces.mark(f).material = mesh.faces[f]->material;
        for (int k = 0; k < 3; ++k) {
            Vertex* corner = object->vertexAt(mesh.faces[f]->corners[k]);
            face.vertices[k] = corner;
            if (corner != nullptr) corner->PushFace(&face);
        }
        object->activeFaces += 1;
    }
    // A second pass, because a neighbour can sit in a later slot that was still empty during the
    // first.
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        if (!mesh.faces[f]) continue;
        for (int k = 0; k < 3; ++k) object->faces[f]->neighbours[k] = object->faceAt(mesh.faces[f]->neighbours[k]);
    }
    for (const FixtureGroup& record : mesh.groups) {
        SplitGroup group;
        group.anchorFace = record.anchorFace;
        // No split is loaded yet, so the count starts at 0 and nothing is applied; the record's
        // own count goes into splitTotal.
        group.splitCount = 0;
        group.appliedIndex = -1;
        group.reserved[0] = record.reserved[0];
        group.reserved[1] = record.reserved[1];
        group.faceCount = record.faceCount;
        group.vertexCount = record.vertexCount;
        object->splitTotal += record.splitCount;
        object->groups.push_back(std::move(group));
    }
    object->appliedSplits = -1;

    // Normals as after reading: unit face normals, then the normalised vertex average.
    std::vector<int> uses(object->vertices.size(), 0);
    for (const auto& face : object->faces) {
        if (!face || !face->vertices[0] || !face->vertices[1] || !face->vertices[2]) continue;
        face->normal = FaceNormal(*face);
        for (Vertex* corner : face->vertices) {
            corner->normal += face->normal;
            uses[size_t(corner->index)] += 1;
        }
    }
    for (const auto& vertex : object->vertices) {
        // A vertex without a counted face is skipped, which also avoids dividing by zero.
        if (!vertex || uses[size_t(vertex->index)] == 0) continue;
        vertex->normal /= static_cast<float>(uses[size_t(vertex->index)]);
        Normalize(vertex->normal);
    }
    return object;
}

std::unique_ptr<Scene> BuildScene(const std::vector<const FixtureMesh*>& meshes, int32_t materialCount) {
    auto scene = std::make_unique<Scene>();
    // Filled up with copies of the first material, so a new Scene must already hold one; a
    // negative count is taken as 0.
    scene->materials.resize(size_t(std::max(materialCount, 0)), scene->materials.front());
    for (const FixtureMesh* mesh : meshes) scene->objects.push_back(BuildMeshObject(*mesh));
    LinkObjectList(*scene);
    return scene;
}

int32_t MaterialsNeeded(const KnownSplitMesh& known) {
    // One more than the highest material number in the full mesh or in a record, and at least 1.
    // The two octahedra use 0 and 1, giving 2; the icosphere gives 3.
    int32_t needed = 1;
    for (const auto& face : known.full.faces)
        if (face) needed = std::max<int32_t>(needed, face->material + 1);
    for (const FixtureSplit& split : known.splits)
        needed = std::max<int32_t>({needed, split.record.leftMaterial + 1, split.record.rightMaterial + 1});
    return needed;
}

std::vector<uint8_t> EncodeSplitHead(int32_t objectIndex, int32_t groupIndex, uint16_t movedFaceCount) {
    // Ten bytes. The payload carries no count, so a reader needs this one to know where the record
    // ends.
    std::vector<uint8_t> out;
    PutI32(out, objectIndex);
    PutI32(out, groupIndex);
    PutU16(out, movedFaceCount);
    return out;
}

std::vector<uint8_t> EncodeSplitPayload(const VertexSplit& r, bool wide) {
    // Holds 30 bytes of other fields, then ten indices, then the moved faces: with two moved faces
    // 54 bytes narrow or 78 wide.
    std::vector<uint8_t> out;
    PutU16(out, r.leftMaterial);
    PutU16(out, r.rightMaterial);
    out.push_back(static_cast<uint8_t>(r.leftCorner));
    out.push_back(static_cast<uint8_t>(r.rightCorner));
    PutF32(out, r.priority);
    PutF32(out, r.deltaTexCoord[0]);
    PutF32(out, r.deltaTexCoord[1]);
    PutF32(out, r.delta.x);
    PutF32(out, r.delta.y);
    PutF32(out, r.delta.z);
    for (const int32_t index : {r.splitVertex, r.newVertex, r.leftVertex, r.rightVertex, r.leftFace, r.rightFace,
                                r.leftOuter[0], r.leftOuter[1], r.rightOuter[0], r.rightOuter[1]})
        PutIndex(out, index, wide);
    for (const int32_t face : r.movedFaces) PutIndex(out, face, wide);
    return out;
}

std::vector<uint8_t> EncodeSplitRecord(const FixtureSplit& split, bool wide) {
    // Gives the same bytes as Encode3dpSplitRecord for the same split and width.
    std::vector<uint8_t> out =
        EncodeSplitHead(split.objectIndex, split.groupIndex, static_cast<uint16_t>(split.record.movedFaces.size()));
    const std::vector<uint8_t> payload = EncodeSplitPayload(split.record, wide);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

} // namespace vistrel::testing
