#pragma once
// SetView: the one operation through which the viewpoint changes. It places the view
// camera, derives an up vector that never rolls, and fits the clipping planes around
// the scene.

#include "scene/Vec3.h"

namespace vistrel {

struct Scene;

// View state kept by the control beside the scene; written only by SetView/ComputeUp.
struct ViewState {
    float zNear = 0.1f;
    float zFar = 100.0f;
    // The reference up for views within half a degree of vertical; every ComputeUp
    // stores its unnormalised result here.
    Vec3 upHint{0.0f, 0.0f, 1.0f};
};

// Unit up vector for a unit viewing direction: world +Z tilted into the image plane, or
// upHint projected when looking almost straight up or down. Updates upHint.
Vec3 ComputeUp(ViewState& state, Vec3 direction);

// Places scene.view at eye looking at target with a 45 degree field of view, rebuilds
// its frame and sets zNear/zFar to one scene diagonal around the scene's centre.
// The caller asks for the repaint (this layer knows no window).
void SetView(Scene& scene, ViewState& state, Vec3 eye, Vec3 target);

} // namespace vistrel
