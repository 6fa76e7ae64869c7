#pragma once
// The look-at glide: after a pick, the camera glides linearly in time (no easing) so
// that the target ends on the picked point and the eye in front of the picked face,
// along its normal, at a multiple of the present distance. A 30 ms timer steps it; the
// last step is cut to the remaining milliseconds, so the view ends on the end position
// however late the ticks come.

#include "interaction/InteractionState.h"
#include "scene/Camera.h"
#include "scene/Mesh.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <optional>

namespace vistrel {

// The eye distance factor of a glide action: 0.5, 1 or 2 (0 for SelectMaterial).
float GlideDistanceFactor(PickAction action);

// The unit world direction from the eye through the centre of client pixel (x, y) of
// a width x height image (y grows downward), for the view's field of view.
Vec3 PickRayDirection(const Camera& view, int width, int height, int x, int y);

struct GlideEnd {
    Vec3 eye;
    Vec3 target;
};

// Where a glide picked at pixel (x, y) on `face` ends: the target where the pixel's ray
// meets the face's plane (also just outside the triangle: the one-pixel pick region is
// wider than the ray), the eye `factor` times the ray's distance from it along the face
// normal turned towards the viewer. nullopt when the ray runs parallel to the plane or
// the face is culled from behind (cullBackFaces).
std::optional<GlideEnd> ComputeGlideEnd(const Face& face, const Camera& view, int width, int height, int x,
                                        int y, float factor);

// Starts (or restarts, from the present view) a glide of `durationMs` towards `end`.
// The caller starts the glide timer.
void StartGlide(InteractionState& state, uint32_t now, int32_t durationMs, Vec3 eye, Vec3 target,
                const GlideEnd& end);

struct GlideStep {
    Vec3 eye;
    Vec3 target;
    bool finished = false; // the caller kills the timer
};

// One timer step at host time `now` from the present eye and target.
GlideStep StepGlide(InteractionState& state, uint32_t now, Vec3 eye, Vec3 target);

} // namespace vistrel
