#pragma once
// Checks shared by the builder's tests: a progressive mesh against the mesh it came
// from, the record rules the refinement relies on, and the chains' priorities.

#include "authoring/ImportedScene.h"
#include "scene/Mesh.h"

#include <string>
#include <vector>

namespace vistrel::testing {

// Per vertex slot, how many splits its position went through on the way from the base
// mesh (0 for a vertex of the base that no split touched).
std::vector<int> SplitHistoryDepth(const MeshObject& object);

// Empty when the present mesh is exactly `input`: every face slot f present with the
// triangle input.triangles[f] over the same vertex slots in the same corner order, every
// vertex present, and positions (and texture coordinates) within
// 2 * depth * FLT_EPSILON * (largest magnitude) of the input, depth from
// SplitHistoryDepth. Otherwise one line per difference (at most 10).
std::string CompareWithInput(const MeshObject& object, const ImportedMesh& input, const std::vector<int>& depth);

// Empty when the split just applied (the group's currentSplit) satisfies the record
// rules: the left face runs split, new, left vertex from leftCorner, with leftOuter 0
// across new -> left vertex and leftOuter 1 across left vertex -> split; the right face
// runs new, split, right vertex from rightCorner with rightOuter 0 across split -> right
// vertex and rightOuter 1 across right vertex -> new; leftOuter 0 and rightOuter 1 are
// moved faces, leftOuter 1 and rightOuter 0 are not; both new faces carry the group of
// leftOuter 0 and the record's materials; every moved face now uses the new vertex.
std::string CheckAppliedRecord(const MeshObject& object, int32_t groupIndex);

// Empty when every group's chain has positive priorities that never increase.
std::string CheckPriorities(const MeshObject& object);

} // namespace vistrel::testing
