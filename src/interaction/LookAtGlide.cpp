// Glide end point, start and timer steps.

#include "interaction/LookAtGlide.h"

#include "raytrace/FaceIntersection.h"

#include <cmath>

namespace vistrel {

float GlideDistanceFactor(PickAction action) {
    switch (action) {
    case PickAction::GlideCloser: return 0.5f;
    case PickAction::GlideSame: return 1.0f;
    case PickAction::GlideFarther: return 2.0f;
    case PickAction::SelectMaterial: break;
    }
    return 0.0f;
}

Vec3 PickRayDirection(const Camera& view, int width, int height, int x, int y) {
    // Distance in pixels from the eye to the image plane.
    const double f = (height * 0.5) / std::tan(view.fov * 0.5 * kDegreesToRadians);
    const int dx = x - width / 2;  // integer halves, truncated
    const int dy = y - height / 2;
    // +0.5 aims at the pixel's centre.
    const double a1 = std::atan2((dy + 0.5) / f, 1.0);
    const double a2 = std::atan2((dx + 0.5) / f, 1.0);
    // Camera coordinates; the minus turns window y (down) into camera y (up).
    const Vec3 inCamera{static_cast<float>(std::sin(a2) * std::cos(a1)),
                        static_cast<float>(-std::sin(a1) * std::cos(a2)),
                        static_cast<float>(std::cos(a1) * std::cos(a2))};
    Vec3 direction = TransformPoint(view.cameraToWorld, inCamera);
    Normalize(direction);
    return direction;
}

std::optional<GlideEnd> ComputeGlideEnd(const Face& face, const Camera& view, int width, int height, int x,
                                        int y, float factor) {
    const Vec3 direction = PickRayDirection(view, width, height, x, y);
    const std::optional<PlaneHit> hit = IntersectPlane(face, view.eye, direction);
    if (!hit) return std::nullopt;
    Vec3 normal = face.normal;
    if (Dot(view.eye - hit->point, normal) < 0.0f) normal = -normal; // towards the viewer
    return GlideEnd{hit->point + (hit->distance * normal) * factor, hit->point};
}

void StartGlide(InteractionState& state, uint32_t now, int32_t durationMs, Vec3 eye, Vec3 target,
                const GlideEnd& end) {
    state.glideRemainingMs = durationMs;
    state.glideEndEye = end.eye;
    state.glideEndTarget = end.target;
    state.glideLandsAtOnce = durationMs <= 0;
    if (state.glideLandsAtOnce) {
        state.eyeVelocity = {};
        state.targetVelocity = {};
    } else {
        const float duration = static_cast<float>(durationMs);
        state.eyeVelocity = (end.eye - eye) / duration;
        state.targetVelocity = (end.target - target) / duration;
    }
    state.glideLastTick = now;
}

GlideStep StepGlide(InteractionState& state, uint32_t now, Vec3 eye, Vec3 target) {
    // The clock may wrap; the difference of two ticks is still right as a signed value.
    int32_t elapsed = static_cast<int32_t>(now - state.glideLastTick);
    if (elapsed > state.glideRemainingMs) elapsed = state.glideRemainingMs; // the last step
    state.glideLastTick = now;
    state.glideRemainingMs -= elapsed;
    if (state.glideLandsAtOnce) {
        state.glideLandsAtOnce = false;
        state.glideRemainingMs = 0;
        return {state.glideEndEye, state.glideEndTarget, true};
    }
    const float dt = static_cast<float>(elapsed);
    return {eye + state.eyeVelocity * dt, target + state.targetVelocity * dt, state.glideRemainingMs == 0};
}

} // namespace vistrel
