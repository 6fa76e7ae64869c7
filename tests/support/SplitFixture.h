#pragma once
// Meshes whose vertex splits are known: a closed mesh (the full mesh) is coarsened by
// collapsing edges one after another; each collapse yields the split record whose
// application restores the mesh before it. The result is the coarse base mesh, the
// full mesh, and the splits in the order they apply to the base.
//
// Also: turning a fixture into the MeshObject the 3DP reader would build from it, and
// encoding split records in their wire form (shared with the 3DP file builder).

#include "scene/Mesh.h"
#include "scene/Scene.h"
#include "support/MeshFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vistrel::testing {

struct KnownSplitMesh {
    FixtureMesh full;
    FixtureMesh base;                // the full mesh with every split collapsed; same slot counts
    std::vector<FixtureSplit> splits; // in apply order: splits[0] applies to `base` first
};

// Closed, consistently oriented meshes (counter-clockwise seen from outside), with
// neighbours linked and one group record per group.
FixtureMesh OctahedronMesh(bool withTexCoords);    // 6 vertices, 8 faces, dyadic coordinates
FixtureMesh IcosphereMesh();                       // once-subdivided icosahedron: 42 vertices, 80 faces, u/v
FixtureMesh TwoOctahedraMesh();                    // two components = groups 0 and 1; materials 0 and 1

// Collapses the edge from `kept` to `removed` in `mesh` (both present and joined by an
// edge whose two faces and four outer neighbours exist and that passes the link
// condition, on a component of more than four vertices). The kept vertex moves to the
// midpoint; the removed vertex and both faces of the edge become empty slots. Returns
// the split that undoes the collapse, or false with `why` and `mesh` unchanged.
bool CollapseEdge(FixtureMesh& mesh, int32_t kept, int32_t removed, FixtureSplit& split, std::string* why = nullptr);

// Collapses edges of `full`, chosen deterministically and taking groups in turn, until
// `maxCollapses` are done or none is possible.
KnownSplitMesh CollapseGreedily(const FixtureMesh& full, int maxCollapses);

KnownSplitMesh KnownOctahedron(bool withTexCoords); // two splits; the second moves one face
KnownSplitMesh KnownIcosphere();                     // 30 splits down to 12 vertices, all corner values
KnownSplitMesh KnownTwoGroups();                     // splits of two groups, interleaved

// The same known mesh in larger slot arrays: `vertexSlots` and `faceSlots` entries, the
// extra ones empty, with the first split's new vertex and left face moved into the last
// slot of each array so the highest index appears in a record.
KnownSplitMesh PadSlots(const KnownSplitMesh& known, int32_t vertexSlots, int32_t faceSlots);

// The object the 3DP reader builds from this mesh: present slots, corners, neighbours,
// face lists pushed in reading order (for each face slot in order, corners 0, 1, 2 each
// at the head of that vertex's list), groups from the group records with appliedIndex
// -1, splitCount 0 (it counts received records) and splitTotal their announced sum,
// appliedSplits -1, and normals as after reading: unit face normals, vertex normal the
// normalised average. Corners or neighbours naming empty slots are left null.
std::unique_ptr<MeshObject> BuildMeshObject(const FixtureMesh& mesh);

// A scene holding these objects in file order and `materialCount` materials.
std::unique_ptr<Scene> BuildScene(const std::vector<const FixtureMesh*>& meshes, int32_t materialCount);

// The highest material a mesh's faces or splits use, plus one (at least 1).
int32_t MaterialsNeeded(const KnownSplitMesh& known);

// The 10-byte record head: object index, group index, moved-face count.
std::vector<uint8_t> EncodeSplitHead(int32_t objectIndex, int32_t groupIndex, uint16_t movedFaceCount);
// The payload after the head: 50 + 2n bytes narrow (indices cut to 16 bits) or
// 70 + 4n wide, n = record.movedFaces.size(). movedFaceCount is not consulted.
std::vector<uint8_t> EncodeSplitPayload(const VertexSplit& record, bool wide);
// Head and payload of one record of the split stream.
std::vector<uint8_t> EncodeSplitRecord(const FixtureSplit& split, bool wide);

} // namespace vistrel::testing
