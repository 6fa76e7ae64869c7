#pragma once
// What the control remembers between mouse and timer messages: the drag, the look-at
// glide and the material a click selected.

#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

// What a click does once it has picked a face.
enum class PickAction {
    GlideCloser,   // left button: glide to half the distance
    GlideSame,     // middle button: the same distance
    GlideFarther,  // right button: double the distance
    SelectMaterial // left button in selection mode 1
};

// The glide timer: identifier and period.
inline constexpr int kGlideTimerId = 1;
inline constexpr int kGlideTimerPeriodMs = 30;

struct InteractionState {
    // The drag: in progress, and the press or last handled move (client pixels).
    bool dragging = false;
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;

    // The look-at glide. Each step moves eye and target by velocity x elapsed ms.
    int32_t glideRemainingMs = 0;
    uint32_t glideLastTick = 0;  // host clock at the start or at the last step
    Vec3 targetVelocity;         // per millisecond
    Vec3 eyeVelocity;            // per millisecond
    // A glide of no duration has no velocity: its one step puts the view at the end.
    bool glideLandsAtOnce = false;
    Vec3 glideEndEye;
    Vec3 glideEndTarget;

    // The material the last selection-mode click picked; -1 = none yet.
    int32_t selectedMaterial = -1;
};

} // namespace vistrel
