#pragma once
// Progressive refinement: vertex splits that each add one vertex and two faces to a
// mesh, and their exact undo (an edge collapse). Every operation checks its record
// against the present mesh before changing anything, so a malformed record is refused
// with the mesh left as it was and no read or write outside the slot arrays.

#include "refine/NormalRefresh.h"
#include "refine/SplitWire.h"
#include "scene/Diagnostic.h"
#include "scene/Scene.h"

#include <cstdint>
#include <span>
#include <string>

namespace vistrel {

inline constexpr int kMaxMovedFaces = 32767;

// Bytes of a record's payload after its head: 50 + 2n in the narrow form, 70 + 4n in the
// wide form (the object has more than 65535 vertex or face slots).
int64_t SplitPayloadSize(const MeshObject& object, uint16_t movedFaceCount);

// Decodes a record's payload (exactly SplitPayloadSize bytes), appends it to the chain
// of scene.objects[objectIndex].groups[groupIndex] and applies it. Returns false, with
// `refusal` saying why and the scene unchanged, for an object or group index out of
// range, n above 32767, a short payload, a material out of range, or indices that break
// the mesh invariants. Throws std::bad_alloc, with the scene unchanged, when memory for
// the record or the elements it adds runs out.
bool ReceiveSplit(Scene& scene, int32_t objectIndex, int32_t groupIndex, uint16_t movedFaceCount,
                  std::span<const uint8_t> payload, Diagnostic* refusal = nullptr);

// Applies the record after the group's current one; false (nothing changed) when there
// is none or it does not fit the present mesh. Running out of memory throws
// std::bad_alloc with nothing changed.
bool ApplyNextSplit(MeshObject& object, int32_t groupIndex);

// Undoes the group's current record; false (nothing changed) when none is applied or
// the mesh no longer matches it.
bool UndoSplit(MeshObject& object, int32_t groupIndex);

// The steps apply and undo share.
void RemoveFace(MeshObject& object, int32_t faceSlot);
void MergeVertex(MeshObject& object, int32_t keptSlot, int32_t removedSlot);

} // namespace vistrel
