#pragma once

#include "scene/Vec3.h"

#include <cstdint>
#include <string>

namespace vistrel {

enum LightType : int32_t { kOmniLight = 0, kSpotLight = 1 };

struct Light {
    std::string name;
    int32_t type = kOmniLight; // only 1 is drawn as a spot; any non-zero type carries spot fields
    Vec3 color;                // diffuse and specular intensity
    Vec3 position;
    // Spot fields; undefined for an omni light.
    Vec3 target;
    Vec3 direction;            // unit, Normalize(target - position)
    float cosHotspot = 0.0f;   // cosine of half the full-intensity cone
    float cosFalloff = 0.0f;   // cosine of half the outer cone (<= cosHotspot)
};

} // namespace vistrel
