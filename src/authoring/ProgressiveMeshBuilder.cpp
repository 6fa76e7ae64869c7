// The builder's outline: check the input, lay the full mesh out as a MeshObject, coarsen
// the working copy (CollapseQueue), and link each group's splits into its chain in
// reverse collapse order, marked as all applied. The full mesh is the state the chains
// reach when applied, so it is laid out directly rather than replayed split by split
// from the base (which would cost as much again as the coarsening); the tests replay
// them and compare.

#include "authoring/ProgressiveMeshBuilder.h"

#include "authoring/CollapseMesh.h"
#include "authoring/CollapseQueue.h"
#include "format3dp/SceneParser.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

constexpr double kCollapsePhase = 0.95; // share of the progress bar the collapses take

int32_t TargetFaces(const BaseSize& size, int32_t faces) {
    double target = size.baseFaces > 0 ? static_cast<double>(size.baseFaces) : std::round(size.baseRatio * faces);
    target = std::clamp(target, 0.0, static_cast<double>(faces));
    return static_cast<int32_t>(target);
}

// The present vertices and faces of the working mesh in their slots, face lists pushed
// in face-slot order, and one group record per component with its present faces and
// vertices counted (anchors are set once the base is known).
std::unique_ptr<MeshObject> LayOutMesh(const CollapseMesh& m, const ImportedMesh& input) {
    auto object = std::make_unique<MeshObject>();
    object->name = input.name.substr(0, 255);
    object->hasTexCoords = m.hasTexCoords() ? 1 : 0;
    object->vertices.resize(static_cast<size_t>(m.vertexCount()));
    object->faces.resize(static_cast<size_t>(m.faceCount()));
    for (int32_t v = 0; v < m.vertexCount(); ++v) {
        if (!m.vertexAlive[v]) continue;
        Vertex& vertex = object->vertices.Create(static_cast<size_t>(v));
        vertex.index = v;
        vertex.position = m.positions[v];
        if (m.hasTexCoords()) {
            object->texCoordOf(vertex)[0] = m.texCoords[v][0];
            object->texCoordOf(vertex)[1] = m.texCoords[v][1];
        }
    }
    const uint16_t material = static_cast<uint16_t>(std::clamp<int32_t>(input.material, 0, 65535));
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        if (!m.faceAlive[f]) continue;
        Face& face = object->faces.Create(static_cast<size_t>(f));
        face.index = f;
        FaceSlotMark& mark = object->faceMark(face);
        mark.material = material;
        mark.group = m.faceGroup[f];
        for (int k = 0; k < 3; ++k) face.vertices[k] = object->vertices[m.corners[f][k]];
    }
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        Face* const face = object->faces[f];
        if (face == nullptr) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t n = m.neighbours[f][k];
            face->neighbours[k] = n == kNoFace ? nullptr : object->faces[n];
            face->vertices[k]->PushFace(face);
        }
    }
    object->activeFaces = m.aliveFaces;
    object->activeVertices = m.aliveVertices;

    object->groups.resize(static_cast<size_t>(m.groupCount));
    for (int32_t f = 0; f < m.faceCount(); ++f)
        if (m.faceAlive[f]) object->groups[m.faceGroup[f]].faceCount += 1;
    // A vertex belongs to the component of any face that uses it.
    for (int32_t v = 0; v < m.vertexCount(); ++v)
        if (m.vertexAlive[v]) object->groups[m.faceGroup[m.vertexFace[v]]].vertexCount += 1;
    return object;
}

// Each group's anchor: its first face in the base mesh, which no undo removes.
void AnchorGroups(MeshObject& object, const CollapseMesh& base) {
    std::vector<uint8_t> anchored(object.groups.size(), 0);
    for (int32_t f = 0; f < base.faceCount(); ++f) {
        if (!base.faceAlive[f] || anchored[base.faceGroup[f]]) continue;
        object.groups[base.faceGroup[f]].anchorFace = f;
        anchored[base.faceGroup[f]] = 1;
    }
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

bool BuildProgressiveMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress,
                          ProgressiveMesh& result, AuthoringReport& error) {
    if (mesh.triangles.empty()) {
        error = {AuthoringProblem::MeshWithoutTriangles, {mesh.name}};
        return false;
    }
    CollapseMesh working;
    if (!BuildCollapseMesh(mesh, working, error)) return false;
    const std::vector<uint16_t> faceMaterial(mesh.triangles.size(),
                                             static_cast<uint16_t>(std::clamp<int32_t>(mesh.material, 0, 65535)));
    result = ProgressiveMesh{};
    result.targetFaces = TargetFaces(size, working.faceCount());
    result.object = LayOutMesh(working, mesh);
    ComputeNormals(*result.object);
    CollapseHistory history = CollapseToTarget(working, faceMaterial, result.targetFaces, progress, 0.0, kCollapsePhase);
    result.baseFaces = working.aliveFaces;
    result.splitCount = history.collapseCount;
    AnchorGroups(*result.object, working);
    working = CollapseMesh{};
    LinkAppliedChains(*result.object, history);
    if (progress) progress(1.0);
    return true;
}

} // namespace vistrel
