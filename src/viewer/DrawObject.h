#pragma once
// Draws one mesh object through vertex arrays for the frame's drawing mode.

namespace vistrel {

struct DisplaySettings;
struct MeshObject;
struct Scene;

// Draws the object's present vertices (points mode), the outlines of its faces
// (wireframe: each edge of a drawn face once, or once per face when lines are smoothed;
// back faces left out when culling is on)
// or its faces (shaded and textured); empty slots of a partly refined mesh are
// skipped. Binds material 0 first; in the shaded and textured modes every change of
// material between consecutive drawn faces in slot order draws the faces gathered so
// far, then binds the new material. Faces GL would draw nothing of (culled back faces,
// faces that cover no pixel centre) are left out there, without changing the picture. Faces are not sorted by material. An unknown polymode
// draws nothing. Leaves no client array enabled and the texture matrix the identity.
// Precondition: RenderScene has set the frame's GL state.
void DrawObject(const Scene& scene, const MeshObject& object, const DisplaySettings& settings);

} // namespace vistrel
