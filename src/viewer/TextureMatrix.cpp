#include "viewer/TextureMatrix.h"

#include "scene/Vec3.h"

#include <cmath>

namespace vistrel {

// TransformMapCoords shifts (u, v) by (-(uOffset + 0.5), vOffset + 0.5), rotates it by
// -rotation degrees, scales it by (uScale, vScale) and shifts it by (0.5, -0.5): one
// affine map, written out here as its matrix.
void TextureMatrixFor(const MaterialMap& map, float matrix[16]) {
    float cosA = 1.0f, sinA = 0.0f;
    if (map.rotation != 0.0f) {
        const double angle = -map.rotation * kDegreesToRadians;
        cosA = static_cast<float>(std::cos(angle));
        sinA = static_cast<float>(std::sin(angle));
    }
    const float shiftU = -(map.uOffset + 0.5f);
    const float shiftV = map.vOffset + 0.5f;
    for (int k = 0; k < 16; ++k) matrix[k] = (k % 5 == 0) ? 1.0f : 0.0f;
    matrix[0] = map.uScale * cosA;  // u from u
    matrix[4] = -map.uScale * sinA; // u from v
    matrix[12] = map.uScale * (cosA * shiftU - sinA * shiftV) + 0.5f;
    matrix[1] = map.vScale * sinA;  // v from u
    matrix[5] = map.vScale * cosA;  // v from v
    matrix[13] = map.vScale * (sinA * shiftU + cosA * shiftV) - 0.5f;
}

} // namespace vistrel
