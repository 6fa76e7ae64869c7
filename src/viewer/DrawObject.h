#pragma once
// Draws one mesh object in immediate mode for the frame's drawing mode.

namespace vistrel {

struct DisplaySettings;
struct MeshObject;
struct Scene;

// Emits the object's present vertices (points mode) or faces (the other modes); empty
// slots of a partly refined mesh are skipped. Binds material 0 first; in the shaded and
// textured modes every change of material between consecutive faces closes the open
// primitive, binds the new material and opens a new one. Faces are drawn in slot order,
// not sorted by material. An unknown polymode draws nothing.
// Precondition: RenderScene has set the frame's GL state.
void DrawObject(const Scene& scene, const MeshObject& object, const DisplaySettings& settings);

} // namespace vistrel
