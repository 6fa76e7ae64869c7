// Drag modes and the view step of one mouse move.

#include "interaction/DragNavigation.h"

#include "interaction/OrbitAndZoom.h"

#include <cmath>

namespace vistrel {

namespace {

// Image offset per pixel of look-around: 90 pixels are half the image height's worth
// of turn, i.e. half the field of view.
constexpr float kLookAroundPerPixel = 0.011111111f; // 1 / 90

DragMode DragModeOfSelection(int32_t selectionMode) {
    switch (selectionMode) {
    case 2: return DragMode::Pan;
    case 3: return DragMode::Move;
    case 4: return DragMode::LookAround;
    case 5: return DragMode::Orbit;
    default: return DragMode::None;
    }
}

} // namespace

DragMode ChooseDragMode(int32_t selectionMode, DragKeys keys) {
    if (keys.control) return DragMode::Move;
    if (keys.shift) return DragMode::LookAround;
    if (keys.alt) return DragMode::Pan;
    return DragModeOfSelection(selectionMode);
}

bool PressStartsDrag(int32_t selectionMode, DragKeys keys) {
    return keys.shift || keys.control || keys.alt || DragModeOfSelection(selectionMode) != DragMode::None;
}

ViewRay DeflectView(const Camera& camera, float a, float b) {
    // Distance at which the image's half height is one unit.
    const double f = 1.0 / std::tan(camera.fov * 0.5 * kDegreesToRadians);
    const double alpha = std::atan2(a / f, 1.0);
    const double beta = std::atan2(b / f, 1.0);
    // Unit vector in camera coordinates (x side, y up, z forward).
    const Vec3 inCamera{static_cast<float>(std::sin(alpha) * std::cos(beta)),
                        static_cast<float>(std::sin(beta) * std::cos(alpha)),
                        static_cast<float>(std::cos(alpha) * std::cos(beta))};
    Vec3 inWorld = TransformPoint(camera.cameraToWorld, inCamera); // rotation only
    Normalize(inWorld);
    return {camera.eye, inWorld};
}

EyeAndTarget DragStep(const Camera& view, float sceneSize, DragMode mode, int32_t moveX, int32_t moveY) {
    // The grab metaphor: the camera moves against the mouse.
    const float left = static_cast<float>(-moveX);
    const float down = static_cast<float>(moveY);
    Vec3 delta;
    switch (mode) {
    case DragMode::Pan:
        delta = (left * view.axisX + down * view.axisY) * sceneSize / 1000.0f;
        break;
    case DragMode::Move:
        delta = (left * view.axisX - down * view.axisZ) * sceneSize / 1000.0f;
        break;
    case DragMode::LookAround: {
        const ViewRay ray = DeflectView(view, left * kLookAroundPerPixel, down * kLookAroundPerPixel);
        return {view.eye, ray.origin + ray.direction};
    }
    case DragMode::Orbit:
        return OrbitStep(view, moveX, moveY);
    case DragMode::None:
        break;
    }
    return {view.eye + delta, view.target + delta};
}

} // namespace vistrel
