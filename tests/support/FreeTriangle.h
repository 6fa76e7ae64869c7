#pragma once
// One free-standing triangle with its normal from the corners, for tests of the face
// operations that need no mesh around it. It lives in a mesh object of its own, as
// every face does, since faces name their corners inside the element arena.

#include "scene/Mesh.h"

namespace vistrel::testing {

struct FreeTriangle {
    MeshObject object; // the three corners and the face
    Face& face;

    FreeTriangle(Vec3 a, Vec3 b, Vec3 c) : face(Build(object, a, b, c)) {}
    FreeTriangle(const FreeTriangle&) = delete;
    FreeTriangle& operator=(const FreeTriangle&) = delete;

private:
    static Face& Build(MeshObject& object, Vec3 a, Vec3 b, Vec3 c) {
        const Vec3 positions[3] = {a, b, c};
        for (const Vec3& position : positions) object.vertices.Append().position = position;
        Face& face = object.faces.Append();
        for (size_t i = 0; i < 3; ++i) face.vertices[i] = object.vertices[i];
        face.normal = FaceNormal(face);
        return face;
    }
};

} // namespace vistrel::testing
