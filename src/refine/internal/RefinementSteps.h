#pragma once
// Apply and undo with the reason of a refusal, for callers that report it (the
// streaming download, the writer, tests). ApplyNextSplit and UndoSplit of
// Refinement.h are these with the reason dropped.

#include "scene/Diagnostic.h"
#include "scene/Mesh.h"

#include <string>

namespace vistrel {

// Applies the record after the group's current one. False with nothing changed when
// the group index is out of range, there is no next record (`refusal` left empty), or
// the record does not fit the present mesh (`refusal` says why).
bool TryApplyNextSplit(MeshObject& object, int32_t groupIndex, Diagnostic* refusal);

// Undoes the group's current record. False with nothing changed when the group index
// is out of range, nothing is applied (`refusal` left empty), or the mesh no longer
// matches the record (`refusal` says why).
bool TryUndoSplit(MeshObject& object, int32_t groupIndex, Diagnostic* refusal);

} // namespace vistrel
