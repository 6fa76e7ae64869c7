#pragma once
// One free-standing triangle with its normal from the corners, for tests of the face
// operations that need no mesh around it.

#include "scene/Mesh.h"

#include <array>

namespace vistrel::testing {

struct FreeTriangle {
    std::array<Vertex, 3> corners;
    Face face;

    FreeTriangle(Vec3 a, Vec3 b, Vec3 c) {
        corners[0].position = a;
        corners[1].position = b;
        corners[2].position = c;
        for (int i = 0; i < 3; ++i) face.vertices[i] = &corners[i];
        face.normal = FaceNormal(face);
    }
};

} // namespace vistrel::testing
