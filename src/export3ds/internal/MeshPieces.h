#pragma once
// A mesh object as 3DS mesh chunks hold it: the present vertices and faces numbered
// densely from 0, in pieces of at most 65535 vertices and 65535 faces, since the counts
// and vertex numbers of a 3DS mesh are 16-bit.

#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vistrel {

// The vertices and faces of one 3DS mesh object.
struct MeshPiece3ds {
    std::vector<Vec3> positions;
    std::vector<float> texCoords;    // (u, v) a vertex as the mesh holds them; empty without
    std::vector<uint16_t> corners;   // three vertex numbers a face, in the face's corner order
    std::vector<uint16_t> materials; // a face's index into the scene's materials

    size_t vertexCount() const { return positions.size(); }
    size_t faceCount() const { return materials.size(); }
    void clear();
};

// True when the object's present vertices or faces exceed what one 3DS mesh can count.
bool NeedsSplitting(const MeshObject& object);

// Numbers the object's present vertices and faces and hands the pieces to `visit`, in
// order, stopping when it returns false (the result is then false). The object is only
// read: the vertices' and faces' own index fields are not changed.
//  - An object within the 16-bit counts is one piece: its present vertices in slot order
//    (vertices on no face included), its present faces in slot order.
//  - A larger one is cut into pieces of neighbouring faces: the faces are taken breadth
//    first across their neighbours (from the first face in slot order of each connected
//    part), and a piece is closed as soon as the next face would take it past 65535
//    vertices or faces. A piece holds the vertices its faces use, numbered in the order
//    they are first used; a vertex on faces of two pieces is in both. Every present face
//    is in exactly one piece.
bool ForEachMeshPiece(const MeshObject& object, const std::function<bool(const MeshPiece3ds&)>& visit);

} // namespace vistrel
