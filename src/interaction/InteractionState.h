#pragma once
// What the control remembers between mouse and timer messages: the drag and the glide.

#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

struct InteractionState {
    bool dragging = false;
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;
    int32_t glideRemainingMs = 0;
    uint32_t glideLastTick = 0;
    Vec3 targetVelocity;
    Vec3 eyeVelocity;
};

} // namespace vistrel
