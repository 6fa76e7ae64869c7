#pragma once
// Reading one mesh object body of a 3DP objects chunk: name, vertex slots, face slots
// with their neighbour references, and the split-group records.

#include "format3dp/internal/FieldReader.h"
#include "scene/Mesh.h"

#include <cstdint>
#include <string>

namespace vistrel {

// The face whose 16-bit index field (material or group) is highest, remembered while the
// bound it must stay below is not known yet: materials may come after the objects, and
// an object's groups come after its faces.
struct HighestIndexSeen {
    bool any = false;
    uint16_t value = 0;
    uint64_t offset = 0; // of the field in the file
    DiagnosticRecord record; // the face that holds it

    void Note(uint16_t index, uint64_t fieldOffset, const FieldReader& fields);
};

// Face materials are checked against the scene's material count as soon as the count
// is known, and at the end of the scene chunk for faces read before it.
struct FaceMaterialCheck {
    int32_t knownCount = -1; // the materials chunk's count once it has been read
    HighestIndexSeen unchecked;

    bool Check(FieldReader& fields, uint16_t material, uint64_t fieldOffset);
    // After the scene chunk; `materialsChunkSeen` false gives a message that says so.
    bool Finish(FieldReader& fields, int32_t materialCount, bool materialsChunkSeen);
};

// Reads one object body at the current position of the objects chunk into `object`,
// which must be freshly constructed. `objectIndex` (file order) names the object in
// errors. On success the object is a valid mesh: every vertex and neighbour index was
// in range and named a present slot, no face uses a vertex twice, adjacency is
// symmetric across the same edge, the active counts match the present slots, every
// face's group is below the group count (when there are groups), normals are computed,
// splitTotal is 0 and appliedSplits -1. The group records are as in the file.
// On failure the fault is recorded in `fields` and the object must be discarded.
bool ReadMeshObject(FieldReader& fields, int32_t objectIndex, MeshObject& object, FaceMaterialCheck& materials);

} // namespace vistrel
