#pragma once
// Normals after splits and undos. Every split or undo changes the normals of the faces
// around the vertices it moves, and the averages of the vertices at those faces' corners.
// Recomputing them at once costs a walk over every corner's face list, a few dozen reads
// scattered over the mesh for each record; the refinement only marks the moved vertices
// instead, and the marks are brought up to date once before anything reads normals
// (drawing, picking), when nearby records have often marked the same vertices again.
//
// The result is bit for bit what RefreshNormalsAround gives when called after each
// split around both its vertices and after each undo around the kept vertex: every
// face around a marked vertex takes the normal of its present corners, and every vertex
// at those faces' corners takes the average, summed in face-list order, of its faces'
// stored normals, which are final by then. A vertex whose faces all kept their corners
// and positions has its last average still.

#include "scene/Mesh.h"
#include "scene/Scene.h"

namespace vistrel {

// Recomputes the unit normal of every face around the vertex, sets the vertex normal
// to their average and then each other corner's normal to the average of its faces'
// stored normals, at once. The averages are deliberately not normalised again. Empty
// slot: nothing happens. Cost: O(sum of the valences of the vertex's neighbours).
void RefreshNormalsAround(MeshObject& object, int32_t vertexSlot);

// Notes that the faces around `vertex` (a vertex of `object`) need new normals.
void MarkNormalsStale(MeshObject& object, Vertex& vertex);

// The two halves of MarkNormalsStale, for marking on several threads: setting the
// vertex's own mark, which touches nothing else (true when it was not set yet), and then,
// on one thread, listing a vertex whose mark was newly set.
bool SetNormalsStaleMark(MeshObject& object, const Vertex& vertex);
void ListStaleNormals(MeshObject& object, int32_t vertexSlot);

// Brings the normals the marks name up to date and clears the marks. Cost: O(sum of the
// valences of the marked vertices' neighbours), each vertex counted once. When so many
// are marked that it passes over every face of a large mesh, it does so on several
// threads and returns once they are done.
void RefreshStaleNormals(MeshObject& object);
void RefreshStaleNormals(Scene& scene);

} // namespace vistrel
