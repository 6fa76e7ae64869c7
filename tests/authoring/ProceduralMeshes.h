#pragma once
// Procedural test meshes in the builder's input form, each clean (welded, every vertex
// used) and consistently oriented.

#include "authoring/ImportedScene.h"

#include <cstdint>

namespace vistrel::testing {

// A latitude-longitude sphere, closed: `rings` bands between the poles and `segments`
// around. With texture coordinates the sphere is cut along one meridian (a seam: those
// vertices appear twice with u = 0 and u = 1) and each pole is one vertex.
ImportedMesh SphereMesh(int rings, int segments, bool withTexCoords, float radius = 1.0f);

// A torus (closed, genus 1); with texture coordinates it has two seams.
ImportedMesh TorusMesh(int rings, int segments, bool withTexCoords);

// An open, gently curved grid of (n + 1) x (n + 1) vertices: a boundary all around.
ImportedMesh GridMesh(int n, bool withTexCoords);

// `count` spheres side by side in one mesh: that many components.
ImportedMesh SpheresMesh(int count, int rings, int segments);

} // namespace vistrel::testing
