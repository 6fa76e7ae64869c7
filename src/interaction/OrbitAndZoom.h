#pragma once
// What every 3D viewer adds to the drag modes: turning the eye around the view's target
// (an orbit, with the world's Z axis up) and moving the eye along the view direction with
// the mouse wheel.

#include "scene/Camera.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

struct EyeAndTarget;

// Degrees the eye turns per pixel of an orbit drag.
inline constexpr float kOrbitDegreesPerPixel = 0.4f;
// The eye never climbs closer than this to straight above or below the target, where
// "up" would flip.
inline constexpr float kOrbitMostElevationDegrees = 89.0f;

// The view after an orbit drag of (moveX, moveY) pixels (y grows downward): dragging right
// turns the scene right (the eye goes left around the Z axis through the target), dragging
// down tips the scene towards the viewer (the eye climbs). The target stays; the eye keeps
// its distance. An eye at the target does not move.
EyeAndTarget OrbitStep(const Camera& view, int32_t moveX, int32_t moveY);

// The view after `notches` wheel notches (positive: towards the scene): the eye moves
// along the view direction by a fifth of its distance to the target per notch, so it comes
// ever closer without reaching it, and goes back as far as it came. The target stays.
EyeAndTarget WheelStep(const Camera& view, float notches);

} // namespace vistrel
