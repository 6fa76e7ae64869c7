#pragma once
// Checks that a split record fits the present mesh before anything is changed. Apply
// and undo run them first, so a malformed or stale record is refused with the mesh
// untouched, and the operations themselves never read or write outside the slot
// arrays or a face's three corner and neighbour slots.
//
// The checks assume the mesh itself satisfies its invariants (as every base mesh
// read and every operation here keeps them); they never dereference a slot they
// have not found present.

#include "scene/Diagnostic.h"
#include "scene/Mesh.h"

#include <string>
#include <vector>

namespace vistrel {

// The elements a fitting record names, found by the checks so the apply need not look
// them up again, and the slot of each outer face across the edge the split opens.
struct FittingSplit {
    Vertex* split = nullptr;
    Vertex* leftVertex = nullptr;
    Vertex* rightVertex = nullptr;
    Face* outer[4] = {};      // leftOuter 0, leftOuter 1, rightOuter 0, rightOuter 1
    int8_t outerSlot[4] = {}; // outer[k]->neighbours[outerSlot[k]] is its partner of the pair
};

// True when applying `record` to `object` keeps the mesh's invariants: every index in
// range, the split, left and right vertices present and distinct, the new vertex and
// both new faces landing in distinct empty slots, corners 0..2, each outer pair present
// and adjacent across the edge from the split vertex to the left (right) vertex, the
// moved faces distinct, each with the split vertex as a corner and in its face list,
// forming the fan that runs from leftOuter 0 to rightOuter 1 (so leftOuter 0 and
// rightOuter 1 move and leftOuter 1 and rightOuter 0 stay; with no moved faces none
// of them moves). Otherwise false with the reason in `refusal` (its code and arguments).
// When it fits and `fitting` is given, it receives what the apply needs (FittingSplit).
// Cost: O(n²) for n moved faces up to 16, O(n log n) above.
// Fills `refusal` (when given) with `code` and `arguments`, the place left for the
// caller, and returns false. The one way every split check refuses.
[[gnu::cold]] bool RefuseSplit(Diagnostic* refusal, DiagnosticCode code, std::vector<std::string> arguments = {});

bool SplitFitsMesh(const MeshObject& object, const VertexSplit& record, Diagnostic* refusal,
                   FittingSplit* fitting = nullptr);

// True when both new materials are below `materialCount`.
bool SplitMaterialsExist(const VertexSplit& record, int32_t materialCount, Diagnostic* refusal);

// True when `record`, as the last applied split, can be undone: both vertices and both
// faces present, the split vertex and the new vertex in the corners the record gave
// them, the two new faces neighbours of each other, and each new face's two outer
// neighbours present, distinct, and holding it in exactly one slot. Cost: O(1).
bool UndoFitsMesh(const MeshObject& object, const VertexSplit& record, Diagnostic* refusal);

} // namespace vistrel
