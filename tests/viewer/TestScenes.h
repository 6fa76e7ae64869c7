#pragma once
// Scenes for the drawing tests, built in code straight into the scene records: flat
// grids (a quad is a 1 x 1 grid) and a cube, seen by a camera on -Y looking at the
// origin with +Z up, so world +X is screen right and world +Z screen up.

#include "scene/Scene.h"
#include "scene/ViewPlacement.h"
#include "viewer/DisplaySettings.h"

#include <cstdint>
#include <vector>

namespace vistrel::testing {

// Adds an empty object at the head of the draw list.
MeshObject& AddObject(Scene& scene);

// Appends a vertex in the next slot; its normal is `normal` as given.
Vertex& AddVertex(MeshObject& object, Vec3 position, Vec3 normal, float u = 0.0f, float v = 0.0f);

// Appends a face over three existing vertex slots; its normal comes from the corners.
Face& AddFace(MeshObject& object, int a, int b, int c, uint16_t material = 0);

// A flat grid of cellsU x cellsV cells (two triangles each) from `corner` along
// `sideU` and `sideV`, counter-clockwise (front) seen from Cross(sideU, sideV), texture
// coordinates 0..1 across it, every vertex normal the face normal. `material` is given
// to every face, or alternates 0, 1, 0, ... when `alternateMaterials` is set.
MeshObject& AddGrid(Scene& scene, Vec3 corner, Vec3 sideU, Vec3 sideV, int cellsU, int cellsV,
                    uint16_t material = 0, bool alternateMaterials = false);

// The 2 x 2 quad in the plane y = 0 from (-1, 0, -1) to (1, 0, 1), facing the camera.
MeshObject& AddFacingQuad(Scene& scene, int cells = 1, uint16_t material = 0);

// A unit cube (faces outward) centred at the origin, 12 faces, materials given by face index.
MeshObject& AddCube(Scene& scene, const std::vector<uint16_t>& faceMaterials);

// Links every pair of faces that share an edge as neighbours across it, as a mesh
// reader does (the builders above leave faces unlinked).
void LinkNeighbours(MeshObject& object);

// Eye (0, -4, 0), target origin, up +Z, fov 45; clipping 0.1 .. 100.
void LookFromFront(Scene& scene, ViewState& viewState);

// Adds a material with the given diffuse colour (ambient the same, no specular).
uint16_t AddMaterial(Scene& scene, Vec3 diffuse);

// Adds a width x height texture with a GL copy filled by `texel(x, y)` (RGB), row 0
// (the top) first, and points map slot 0 of `material` at it with unit scale.
int AddTexture(Scene& scene, uint16_t material, int width, int height,
               const std::vector<uint8_t>& glPixels, int bytesPerPixel = 3);

Light OmniLight(Vec3 position, Vec3 color);
Light SpotLight(Vec3 position, Vec3 target, Vec3 color, float cosFalloff);

} // namespace vistrel::testing
