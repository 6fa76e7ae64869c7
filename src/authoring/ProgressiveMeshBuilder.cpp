// The builder's outline: check the input, lay the full mesh out as a MeshObject, coarsen
// the working copy (CollapseQueue), and link each group's splits into its chain in
// reverse collapse order, marked as all applied. The full mesh is the state the chains
// reach when applied, so it is laid out directly rather than replayed split by split
// from the base (which would cost as much again as the coarsening); the tests replay
// them and compare.

#include "authoring/ProgressiveMeshBuilder.h"

#include "authoring/CollapseMesh.h"
#include "authoring/CollapseQueue.h"
#include "authoring/RegionalCollapses.h"
#include "format3dp/SceneParser.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vistrel {
namespace {

constexpr double kCollapsePhase = 0.95; // share of the progress bar the collapses take

int32_t TargetFaces(const BaseSize& size, int32_t faces) {
    double target = size.baseFaces > 0 ? static_cast<double>(size.baseFaces) : std::round(size.baseRatio * faces);
    target = std::clamp(target, 0.0, static_cast<double>(faces));
    return static_cast<int32_t>(target);
}

// The input's vertices and faces in their slots, face lists pushed in face-slot order,
// and one group record per component with its faces and vertices counted (anchors are
// set once the base is known).
std::unique_ptr<MeshObject> LayOutMesh(const ImportedMesh& input, const CoarsenedMesh& adjacency) {
    auto object = std::make_unique<MeshObject>();
    const int32_t vertexCount = static_cast<int32_t>(input.positions.size());
    const int32_t faceCount = static_cast<int32_t>(input.triangles.size());
    object->name = input.name.substr(0, 255);
    object->hasTexCoords = input.hasTexCoords() ? 1 : 0;
    object->vertices.resize(static_cast<size_t>(vertexCount));
    object->faces.resize(static_cast<size_t>(faceCount));
    for (int32_t v = 0; v < vertexCount; ++v) {
        Vertex& vertex = object->vertices.Create(static_cast<size_t>(v));
        vertex.index = v;
        vertex.position = input.positions[v];
        if (input.hasTexCoords()) {
            object->texCoordOf(vertex)[0] = input.texCoords[v][0];
            object->texCoordOf(vertex)[1] = input.texCoords[v][1];
        }
    }
    const uint16_t material = static_cast<uint16_t>(std::clamp<int32_t>(input.material, 0, 65535));
    for (int32_t f = 0; f < faceCount; ++f) {
        Face& face = object->faces.Create(static_cast<size_t>(f));
        face.index = f;
        FaceSlotMark& mark = object->faceMark(face);
        mark.material = material;
        mark.group = adjacency.faceGroup[f];
        for (int k = 0; k < 3; ++k) face.vertices[k] = object->vertices[input.triangles[f][k]];
    }
    for (int32_t f = 0; f < faceCount; ++f) {
        Face* const face = object->faces[f];
        for (int k = 0; k < 3; ++k) {
            const int32_t n = adjacency.neighbours[f][k];
            face->neighbours[k] = n == kNoFace ? nullptr : object->faces[n];
            face->vertices[k]->PushFace(face);
        }
    }
    object->activeFaces = faceCount;
    object->activeVertices = vertexCount;

    object->groups.resize(static_cast<size_t>(adjacency.groupCount));
    // A vertex belongs to the component of any face that uses it (the input has no
    // unused vertex): counted at the first face that names it.
    std::vector<uint8_t> counted(static_cast<size_t>(vertexCount), 0);
    for (int32_t f = 0; f < faceCount; ++f) {
        SplitGroup& group = object->groups[adjacency.faceGroup[f]];
        group.faceCount += 1;
        for (const int32_t v : input.triangles[f])
            if (!counted[v]) {
                counted[v] = 1;
                group.vertexCount += 1;
            }
    }
    return object;
}

// Each group's anchor: its first face in the base mesh, which no undo removes.
std::vector<int32_t> BaseAnchors(const CollapseMesh& base) {
    std::vector<int32_t> anchors(static_cast<size_t>(base.groupCount), 0);
    std::vector<uint8_t> anchored(anchors.size(), 0);
    for (int32_t f = 0; f < base.faceCount(); ++f) {
        if (!base.faceAlive[f] || anchored[base.faceGroup[f]]) continue;
        anchors[base.faceGroup[f]] = f;
        anchored[base.faceGroup[f]] = 1;
    }
    return anchors;
}

// Each group's chain: its splits in reverse collapse order, owned by the group, all of
// them applied (the mesh is the full one).
void LinkAppliedChains(MeshObject& object, CollapseHistory& history) {
    int32_t total = 0;
    for (size_t g = 0; g < object.groups.size(); ++g) {
        SplitGroup& group = object.groups[g];
        std::vector<VertexSplit>& splits = history.splitsOfGroup[g];
        for (auto it = splits.rbegin(); it != splits.rend(); ++it) group.records.Append(std::move(*it));
        splits.clear();
        splits.shrink_to_fit();
        for (size_t i = 0; i < group.records.size(); ++i) {
            group.records[i]->prev = i > 0 ? group.records[i - 1] : nullptr;
            group.records[i]->next = i + 1 < group.records.size() ? group.records[i + 1] : nullptr;
        }
        group.firstSplit = group.records.empty() ? nullptr : group.records.front();
        group.currentSplit = group.records.empty() ? nullptr : group.records.back();
        group.splitCount = static_cast<int32_t>(group.records.size());
        group.appliedIndex = group.splitCount - 1;
        total += group.splitCount;
    }
    // As if read (-1) and then refined by every split.
    object.appliedSplits = total - 1;
    object.splitTotal = total;
}

} // namespace

bool CoarsenMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress, CoarsenedMesh& result,
                 AuthoringReport& error, int regionCount) {
    if (mesh.triangles.empty()) {
        error = {AuthoringProblem::MeshWithoutTriangles, {mesh.name}};
        return false;
    }
    CollapseMesh working;
    if (!BuildCollapseMesh(mesh, working, error)) return false;
    const std::vector<uint16_t> faceMaterial(mesh.triangles.size(),
                                             static_cast<uint16_t>(std::clamp<int32_t>(mesh.material, 0, 65535)));
    result = CoarsenedMesh{};
    result.targetFaces = TargetFaces(size, working.faceCount());
    result.neighbours = working.neighbours;
    result.faceGroup = working.faceGroup;
    result.groupCount = working.groupCount;
    const int regions = regionCount > 0 ? regionCount : RegionCountFor(working.faceCount());
    result.history = CollapseToTarget(working, faceMaterial, result.targetFaces, regions, progress, 0.0, kCollapsePhase);
    result.baseFaces = working.aliveFaces;
    result.anchors = BaseAnchors(working);
    return true;
}

bool BuildProgressiveMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress,
                          ProgressiveMesh& result, AuthoringReport& error, int regionCount) {
    CoarsenedMesh coarsened;
    if (!CoarsenMesh(mesh, size, progress, coarsened, error, regionCount)) return false;
    result = ProgressiveMesh{};
    result.targetFaces = coarsened.targetFaces;
    result.baseFaces = coarsened.baseFaces;
    result.splitCount = coarsened.history.collapseCount;
    result.object = LayOutMesh(mesh, coarsened);
    ComputeNormals(*result.object);
    for (size_t g = 0; g < coarsened.anchors.size(); ++g) result.object->groups[g].anchorFace = coarsened.anchors[g];
    LinkAppliedChains(*result.object, coarsened.history);
    if (progress) progress(1.0);
    return true;
}

} // namespace vistrel
