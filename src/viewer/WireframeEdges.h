#pragma once
// The wireframe mode's picture: the outlines of the triangles GL would draw in line
// polygon mode, drawn as GL_LINES with each edge once, however many drawn faces share it.

namespace vistrel {

struct MeshObject;
struct Vec3;

// With `culling`, only the edges of faces that face `eye` are drawn, as GL culls the
// back faces before it outlines the rest.
void DrawWireframeEdges(const MeshObject& object, const Vec3& eye, bool culling);

} // namespace vistrel
