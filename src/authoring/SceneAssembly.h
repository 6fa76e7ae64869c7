#pragma once
// An imported scene turned into the viewer's Scene: materials, cameras, lights and one
// progressive MeshObject per mesh, ready for the 3DP writer.

#include "authoring/AuthoringReport.h"
#include "authoring/BaseFirstSlots.h"
#include "authoring/ImportedScene.h"
#include "authoring/ProgressiveMeshBuilder.h"
#include "authoring/WrittenMesh.h"
#include "scene/Scene.h"

#include <string>
#include <vector>

namespace vistrel {

struct AssemblyReport {
    int64_t inputFaces = 0;
    int64_t targetFaces = 0;
    int64_t baseFaces = 0;
    int64_t splitCount = 0;
    std::vector<AuthoringReport> notes; // meshes whose base stayed above the target (BaseAboveTarget)
    // Per mesh, in imported.meshes order: the slot each input vertex and triangle took.
    std::vector<SlotRenumbering> renumberings;
};

// Fills `scene` (replacing what it held) from `imported`: the materials in order (names,
// colours, parameters; map slots with their names, strength 100 %, unit scale, no
// texture index), the cameras (frames built), the lights (a directional light becomes
// an omni light two bounding-box diagonals away against its direction), every mesh as
// a progressive MeshObject in `imported.meshes` order (its vertices and triangles put in
// Z-order first, SortedAlongZOrder; then BuildProgressiveMesh, each with the same
// fraction of its faces as base; its base numbered first, NumberBaseFirst), the bounds,
// centre and size of all the geometry, and objectList. `size.baseFaces` counts faces of
// the whole scene. Names are cut to 255 characters. False with `error` when there are too many materials or a mesh
// cannot be built.
bool AssembleScene(const ImportedScene& imported, const BaseSize& size, const ProgressCallback& progress,
                   Scene& scene, AssemblyReport& report, AuthoringReport& error);
// The same, freeing each mesh's vertices and triangles in `imported` as soon as they are
// no longer needed, so a large model is not held twice while it is built. The rest of
// `imported` is left as it was.
bool AssembleScene(ImportedScene&& imported, const BaseSize& size, const ProgressCallback& progress, Scene& scene,
                   AssemblyReport& report, AuthoringReport& error);

// The same scene for the 3DP writer only: `scene` gets everything but the objects, and
// `meshes` one WrittenMesh per mesh in `imported.meshes` order (CoarsenMesh, then
// MakeWrittenMesh). Written with InWrittenOrder, the file is the one the other form's
// scene gives; no MeshObject is laid out on the way.
bool AssembleSceneForWriting(ImportedScene&& imported, const BaseSize& size, const ProgressCallback& progress,
                             Scene& scene, std::vector<WrittenMesh>& meshes, AssemblyReport& report,
                             AuthoringReport& error);

// The objects as the writer takes them: in objectList order, the reverse of the meshes'.
std::vector<const WrittenObject*> InWrittenOrder(const std::vector<WrittenMesh>& meshes);

} // namespace vistrel
