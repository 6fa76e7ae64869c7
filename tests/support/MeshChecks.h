#pragma once
// Checks on MeshObjects for tests: the invariants of a present mesh, the difference
// from an expected fixture mesh, and exact dumps for before/after comparisons.
// All of them are safe on broken meshes: a pointer is only followed after it has been
// found among the object's present slots, and list walks are bounded.

#include "scene/Mesh.h"
#include "support/MeshFixture.h"

#include <string>

namespace vistrel::testing {

// Empty when every invariant of a present mesh holds: each slot's element has its
// slot as `index`; every corner and neighbour pointer refers to a present element of
// this object; adjacency is symmetric across the same edge; each vertex's face list
// holds exactly the present faces using it, once each; activeVertices and activeFaces
// equal the non-null slots. Otherwise one line per problem found (at most 20).
std::string CheckMeshInvariants(const MeshObject& object);

// Empty when `object` matches `expected` slot for slot: slot counts, texture flag,
// active counts, present slots, positions and (when the fixture has them) texture
// coordinates within `tolerance`, corners, neighbours, face groups and materials, and
// the group records' anchorFace, reserved values, faceCount and vertexCount. Otherwise
// one line per difference (at most 20).
std::string DescribeDifference(const MeshObject& object, const FixtureMesh& expected, float tolerance);

// The object as a fixture mesh (corners or neighbours that name no present element
// become -2), e.g. to compare a mesh with itself before an operation.
FixtureMesh SnapshotMesh(const MeshObject& object);

// The object's counters and chain state: active counts, appliedSplits, splitTotal and
// every group's fields, with firstSplit and currentSplit as positions in its records.
std::string DescribeCounters(const MeshObject& object);

// Everything observable about the object as exact text (floats in hexadecimal, face
// lists in order, normals, every record of every group with its chain links), so that
// "nothing changed" is a string comparison.
std::string DumpMeshState(const MeshObject& object);

// A DumpMeshState text with every vertex's face list in slot order instead of list
// order: for states that hold the same faces around each vertex in another order.
std::string WithSortedFaceLists(const std::string& dump);

} // namespace vistrel::testing
