/*
 * Moves the pivot to zero, rotates and scales about it, then moves back.
 */
#include "scene/MapCoords.h"

#include "scene/Vec3.h"

#include <cmath>

namespace vistrel {

void TransformMapCoords(float& u, float& v, const MaterialMap& map) {
    u = u - (map.uOffset + 0.5f);
    v = v + map.vOffset + 0.5f;
    if (map.rotation != 0.0f) {
        const double angle = -map.rotation * kDegreesToRadians;
        const float cosA = static_cast<float>(std::cos(angle));
        const float sinA = static_cast<float>(std::sin(angle));
        const float rotatedU = u * cosA - v * sinA;
        const float rotatedV = u * sinA + v * cosA;
        u = rotatedU;
        v = rotatedV;
    }
    // With zero offsets, (0.5, -0.5) has become (0, 0) by now and returns unchanged under any
    // rotation or scale.
    u = map.uScale * u + 0.5f;
    v = map.vScale * v - 0.5f;
}

} // namespace vistrel
