/*
 * Derives a camera's orthonormal frame from eye, target and up. UpdateFrame clears both matrices,
 * then hands each axis to SetAxis, which stores it as a vector and in both matrices. Forward comes
 * first because up is made perpendicular to it and side is the cross product of the two.
 */
#include "scene/Camera.h"

#include <algorithm>

namespace vistrel {

void SetAxis(Camera& camera, int slot, Vec3 v) {
    Vec3* const slots[4] = {&camera.origin, &camera.axisX, &camera.axisY, &camera.axisZ};
    *slots[slot] = v;
    if (slot == kFrameOrigin) return;
    const int k = slot - 1;
    const float components[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        camera.cameraToWorld[k * 4 + i] = components[i]; // column k
        camera.worldToCamera[i * 4 + k] = components[i]; // row k
    }
    camera.cameraToWorld[15] = 1.0f;
    camera.worldToCamera[15] = 1.0f;
}

void UpdateFrame(Camera& camera) {
    // SetAxis never writes indices 3, 7, 11, 12, 13 and 14, so clearing here keeps them zero.
    std::fill(std::begin(camera.cameraToWorld), std::end(camera.cameraToWorld), 0.0f);
    std::fill(std::begin(camera.worldToCamera), std::end(camera.worldToCamera), 0.0f);

    Vec3 forward = camera.target - camera.eye;
    Normalize(forward);
    SetAxis(camera, kFrameForward, forward);

    // Gram-Schmidt: the part of up perpendicular to forward.
    Vec3 upOrtho = camera.up - Dot(forward, camera.up) * forward;
    Normalize(upOrtho);
    SetAxis(camera, kFrameUp, upOrtho);

    // Unit whenever forward and upOrtho are, so not normalised again.
    SetAxis(camera, kFrameSide, Cross(forward, upOrtho));
    SetAxis(camera, kFrameOrigin, camera.eye);
}

Camera FreshCamera() {
    Camera camera;
    UpdateFrame(camera);
    return camera;
}

} // namespace vistrel
