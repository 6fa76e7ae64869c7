#pragma once
// The wireframe mode's picture: the outlines of the triangles GL would draw in line
// polygon mode, drawn as GL_LINES with each edge once, however many drawn faces share it.

namespace vistrel {

struct MeshObject;

// With `culling`, only the edges of the faces GL keeps are drawn (it culls the back
// faces before it outlines the rest), judged in window coordinates as GL judges them.
void DrawWireframeEdges(const MeshObject& object, bool culling);

} // namespace vistrel
