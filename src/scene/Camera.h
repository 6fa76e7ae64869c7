#pragma once
// A camera: eye, target, up and field of view, plus the orthonormal frame derived from
// them (x = side, y = up, z = forward) as axes and as two matrices.

#include "scene/Vec3.h"

#include <string>

namespace vistrel {

struct Camera {
    // Frame slots 0..3: origin (a copy of eye), side, up, forward. Derived by UpdateFrame.
    Vec3 origin;
    Vec3 axisX;
    Vec3 axisY;
    Vec3 axisZ;
    float cameraToWorld[16] = {}; // columns axisX, axisY, axisZ; no translation
    float worldToCamera[16] = {}; // rows axisX, axisY, axisZ; no translation

    std::string name; // at most 255 characters, as the file's 256-byte field allows
    Vec3 eye{10.0f, 10.0f, 10.0f};
    Vec3 target{0.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 0.0f, 1.0f};
    float fov = 45.0f; // vertical, degrees
};

// Frame slot numbers for SetAxis.
enum FrameSlot : int { kFrameOrigin = 0, kFrameSide = 1, kFrameUp = 2, kFrameForward = 3 };

// Stores v in frame slot 0..3; slots 1..3 are mirrored into column (slot - 1) of
// cameraToWorld and row (slot - 1) of worldToCamera. Index 15 of both becomes 1.
void SetAxis(Camera& camera, int slot, Vec3 v);

// Rebuilds origin, the three axes and both matrices from eye, target and up.
// A zero forward or a forward parallel to up leaves the affected axes (0, 0, 0).
void UpdateFrame(Camera& camera);

// A camera with the fresh defaults (eye (10,10,10), target 0, up +Z, fov 45) and its frame.
Camera FreshCamera();

} // namespace vistrel
