#pragma once
// Small scenes for the raytracer's tests: meshes of separate triangles (each corner's
// normal is its face's), quads, a camera looking at a point, and a reporter that records
// what a render tells it.

#include "raytrace/RenderReporter.h"
#include "scene/Scene.h"

#include <cstdint>
#include <vector>

namespace vistrel::testing {

struct RayTriangle {
    Vec3 a, b, c;
    uint16_t material = 0;
    float uv[3][2] = {};
};

// Appends an object holding the triangles in slot order; with `emptySlotEvery` > 0 an
// empty face slot precedes every such number of faces.
MeshObject& AddMesh(Scene& scene, const std::vector<RayTriangle>& triangles, bool texCoords = false,
                    int emptySlotEvery = 0);

// Two triangles: corner, corner + u, corner + u + v, corner + v (normal along u x v),
// texture coordinates 0..1 across u and v.
std::vector<RayTriangle> Quad(Vec3 corner, Vec3 u, Vec3 v, uint16_t material = 0);

// A material with the given diffuse colour and nothing else (no ambient, no specular).
Material PlainMaterial(Vec3 diffuse);

void LookAt(Camera& camera, Vec3 eye, Vec3 target, Vec3 up = {0, 0, 1});

// A scene worth rendering: a chequered floor, a mirror, a glass pane, a red block, a
// textured quad, two lights (one spot) and a camera.
void BuildShowcase(Scene& scene);

struct RecordedPreview {
    int cols = 0;
    int rows = 0;
};

class RecordingReporter : public RenderReporter {
public:
    void ShowStatus(RenderStage stage) override { stages.push_back(stage); }
    void SetProgressPosition(int position) override { positions.push_back(position); }
    void StepProgress() override { ++steps; }
    void ShowPreview(const Texture&, int cols, int rows) override { previews.push_back({cols, rows}); }
    // Cancels once this many pass-end checks have been answered (0 = never).
    bool CancelRequested() override { return cancelAtCheck > 0 && ++checks >= cancelAtCheck; }

    std::vector<RenderStage> stages;
    std::vector<int> positions;
    std::vector<RecordedPreview> previews;
    int steps = 0;
    int checks = 0;
    int cancelAtCheck = 0;
};

} // namespace vistrel::testing
