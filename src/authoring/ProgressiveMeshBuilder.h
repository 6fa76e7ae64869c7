#pragma once
// Turning a triangle mesh into a progressive mesh: a coarse base mesh plus the chain of
// vertex splits, per group, that refines it back to the input exactly.

#include "authoring/AuthoringReport.h"
#include "authoring/CollapseRun.h"
#include "authoring/ImportedScene.h"
#include "scene/Mesh.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

// How far to coarsen. The base keeps at least `baseFaces` faces when set (> 0), else
// round(baseRatio * faces), but never below what the legal collapses can reach.
struct BaseSize {
    int64_t baseFaces = 0;
    double baseRatio = 0.05;
};

// Receives the fraction of the work done, 0..1, a few hundred times per mesh at most.
using ProgressCallback = std::function<void(double fraction)>;

struct ProgressiveMesh {
    // Every group's chain linked and fully applied: the full mesh is present (the input's
    // triangles over the input's vertex numbers as slots, the input's positions and
    // texture coordinates), each group's currentSplit is its last record and
    // appliedIndex = splitCount - 1, its faceCount and vertexCount those of the full
    // mesh and its anchorFace a face of the base; ready for the 3DP writer, which undoes
    // the chains itself. Normals as after reading (ComputeNormals).
    std::unique_ptr<MeshObject> object;
    int32_t targetFaces = 0; // what was asked for
    int32_t baseFaces = 0;   // what the legal collapses reached
    int32_t splitCount = 0;
};

// Builds the progressive mesh of `mesh`, which must be clean (see WeldMesh: no unused
// vertex, no triangle naming a vertex twice, finite coordinates). Each edge collapse
// merges two vertices at their midpoint; which ones is chosen by quadric error, through
// a planning run for the later collapses (CollapseQueue.h); each becomes the vertex
// split that is its exact inverse. Groups are the connected components (at most 65535); boundaries, texture
// seams and non-manifold vertices are kept as they are. Face materials are
// mesh.material. Returns false with `error` for input it cannot take. A large mesh is
// coarsened on several threads, in `regionCount` regions (0: as many as its size calls
// for, RegionCountFor; 1: one thread); the result depends on the regions, never on the
// threads. Cost: O(n log n) time, O(n) memory.
bool BuildProgressiveMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress,
                          ProgressiveMesh& result, AuthoringReport& error, int regionCount = 0);

// A mesh coarsened to its base, before any MeshObject is laid out: what the full mesh
// needs besides the input's own arrays (the face across each edge, each face's group),
// each group's anchor (its first face in the base) and the splits of every group in the
// order their collapses were made, numbered as the input's vertices and triangles.
struct CoarsenedMesh {
    std::vector<std::array<int32_t, 3>> neighbours; // of the full mesh, kNoFace = boundary
    std::vector<uint16_t> faceGroup;
    int32_t groupCount = 0;
    std::vector<int32_t> anchors;
    CollapseHistory history;
    int32_t targetFaces = 0;
    int32_t baseFaces = 0;
};

// The coarsening BuildProgressiveMesh does, on the same input and with the same result,
// for a caller that writes the file from the input's arrays and the splits directly.
// Progress runs to just short of 1.
bool CoarsenMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress, CoarsenedMesh& result,
                 AuthoringReport& error, int regionCount = 0);

} // namespace vistrel
