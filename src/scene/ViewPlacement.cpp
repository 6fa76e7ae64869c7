#include "scene/ViewPlacement.h"

#include "scene/Scene.h"

#include <cmath>

namespace vistrel {

namespace {
constexpr float kCosHalfDegree = 0.9999619230642f; // cos(0.5 deg)
}

Vec3 ComputeUp(ViewState& state, Vec3 d) {
    Vec3 up;
    if (std::fabs(d.z) > kCosHalfDegree) {
        const float t = Dot(d, state.upHint);
        up = state.upHint - t * d;
    } else {
        up = Vec3{-d.x * d.z, -d.y * d.z, 1.0f - d.z * d.z}; // (0,0,1) - d.z * d
    }
    state.upHint = up;
    Normalize(up);
    return up;
}

void SetView(Scene& scene, ViewState& state, Vec3 eye, Vec3 target) {
    Camera& view = scene.view;
    view.eye = eye;
    view.target = target;
    view.fov = 45.0f; // a file camera's own field of view is not used for the view

    Vec3 direction = target - eye;
    Normalize(direction);
    view.up = ComputeUp(state, direction);
    UpdateFrame(view);

    // A clipping slab one scene diagonal deep, centred on the scene's centre.
    const float distance = Length(scene.center - eye);
    const float size = scene.size;
    state.zNear = distance - 0.5f * size;
    state.zFar = distance + 0.5f * size;
    if (state.zNear < 0.001f * size) state.zNear = 0.001f * size; // eye inside the bounds
}

} // namespace vistrel
