#pragma once
// The wireframe mode's picture: the outlines of the triangles GL would draw in line
// polygon mode, drawn as GL_LINES with each edge once, however many drawn faces share it.
// Lines of one colour that overlap give the pixels of one line, but for the pixel at
// the end of a line, which GL leaves out: an edge drawn from one end only lights the
// pixel of its other end when another line lights it, so a vertex pixel here and there
// (a few dozen in a frame of a small mesh, none in one of a million faces) stays dark.
// Smoothed lines are blended, and a shared edge drawn once would come out fainter than
// its two outlines: with them every face outlines all of its edges, as in line polygon
// mode. Unsmoothed lines that would light no pixel another line does not surely light
// are not sent (LineCover): the picture is the same, and a dense mesh sends a fraction of
// its edges.

namespace vistrel {

struct MeshObject;

// With `culling`, only the edges of the faces GL keeps are drawn (it culls the back
// faces before it outlines the rest), judged in window coordinates as GL judges them.
// With `everyFaceOutlined` (smoothed lines), a shared edge is drawn by each face.
void DrawWireframeEdges(const MeshObject& object, bool culling, bool everyFaceOutlined);

} // namespace vistrel
