#pragma once
// A coarsened mesh handed to the 3DP writer straight from the builder's arrays. Laid out
// as a MeshObject first, a million-face mesh took its full size again in memory and
// about half a second more (laying out, normals, renumbering every element, copying it
// all back into the writer's tables); the file is the same either way.

#include "authoring/BaseFirstSlots.h"
#include "authoring/ImportedScene.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "format3dp/SceneWriter.h"

#include <string>

namespace vistrel {

// What the writer needs of one mesh, and the splits its chains point into.
struct WrittenMesh {
    WrittenObject object;
    CollapseHistory history; // owns the records object.groups[g].firstSplit leads to
};

// Makes `mesh` (as BuildProgressiveMesh would have taken it) and its coarsening into the
// object the 3DP writer takes: the base mesh derived by undoing every split, the base
// numbered first (NumberBaseFirst's numbering; `baseFirst` gets where each slot went),
// each group's chain in reverse collapse order. `coarsened` is used up. False, with
// `error`, when a split does not undo on the mesh.
bool MakeWrittenMesh(const ImportedMesh& mesh, CoarsenedMesh&& coarsened, WrittenMesh& written,
                     SlotRenumbering& baseFirst, std::string& error);

} // namespace vistrel
