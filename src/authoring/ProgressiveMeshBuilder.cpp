// The builder's outline: check the input, coarsen it (CollapseQueue), then turn the
// coarse working mesh and its splits into a MeshObject by the refinement's own rules:
// the base mesh is laid out in the slot arrays, each group's splits are linked into
// its chain in reverse collapse order, and every split is applied with ApplyNextSplit,
// which checks each record against the mesh before it applies it. A record the
// refinement refuses is a bug here, reported as an error rather than a broken file.

#include "authoring/ProgressiveMeshBuilder.h"

#include "authoring/CollapseMesh.h"
#include "authoring/CollapseQueue.h"
#include "format3dp/SceneParser.h"
#include "refine/RefinementSteps.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

constexpr double kCollapsePhase = 0.85; // share of the progress bar the collapses take

int32_t TargetFaces(const BaseSize& size, int32_t faces) {
    double target = size.baseFaces > 0 ? static_cast<double>(size.baseFaces) : std::round(size.baseRatio * faces);
    target = std::clamp(target, 0.0, static_cast<double>(faces));
    return static_cast<int32_t>(target);
}

// The base mesh: the present vertices and faces of the coarsened working mesh in their
// slots, face lists pushed in face-slot order, and one group record per component.
std::unique_ptr<MeshObject> LayOutBaseMesh(const CollapseMesh& m, const ImportedMesh& input) {
    auto object = std::make_unique<MeshObject>();
    object->name = input.name.substr(0, 255);
    object->hasTexCoords = m.hasTexCoords() ? 1 : 0;
    object->vertices.resize(static_cast<size_t>(m.vertexCount()));
    object->faces.resize(static_cast<size_t>(m.faceCount()));
    for (int32_t v = 0; v < m.vertexCount(); ++v) {
        if (!m.vertexAlive[v]) continue;
        auto vertex = std::make_unique<Vertex>();
        vertex->index = v;
        vertex->position = m.positions[v];
        if (m.hasTexCoords()) {
            vertex->texCoord[0] = m.texCoords[v][0];
            vertex->texCoord[1] = m.texCoords[v][1];
        }
        object->vertices[v] = std::move(vertex);
    }
    const uint16_t material = static_cast<uint16_t>(std::clamp<int32_t>(input.material, 0, 65535));
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        if (!m.faceAlive[f]) continue;
        auto face = std::make_unique<Face>();
        face->index = f;
        face->material = material;
        face->group = m.faceGroup[f];
        for (int k = 0; k < 3; ++k) face->vertices[k] = object->vertices[m.corners[f][k]].get();
        object->faces[f] = std::move(face);
    }
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        Face* const face = object->faces[f].get();
        if (face == nullptr) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t n = m.neighbours[f][k];
            face->neighbours[k] = n == kNoFace ? nullptr : object->faces[n].get();
            face->vertices[k]->PushFace(face);
        }
    }
    object->activeFaces = m.aliveFaces;
    object->activeVertices = m.aliveVertices;

    object->groups.resize(static_cast<size_t>(m.groupCount));
    std::vector<uint8_t> anchored(static_cast<size_t>(m.groupCount), 0);
    for (int32_t f = 0; f < m.faceCount(); ++f) {
        if (!m.faceAlive[f]) continue;
        SplitGroup& group = object->groups[m.faceGroup[f]];
        if (!anchored[m.faceGroup[f]]) group.anchorFace = f;
        anchored[m.faceGroup[f]] = 1;
        group.faceCount += 1;
    }
    // A vertex belongs to the component of any face that uses it.
    for (int32_t v = 0; v < m.vertexCount(); ++v)
        if (m.vertexAlive[v]) object->groups[m.faceGroup[m.vertexFace[v]]].vertexCount += 1;
    return object;
}

// Each group's chain: its splits in reverse collapse order, owned by the group.
void LinkChains(MeshObject& object, CollapseHistory& history) {
    int32_t total = 0;
    for (size_t g = 0; g < object.groups.size(); ++g) {
        SplitGroup& group = object.groups[g];
        std::vector<VertexSplit>& splits = history.splitsOfGroup[g];
        group.records.reserve(splits.size());
        for (auto it = splits.rbegin(); it != splits.rend(); ++it)
            group.records.push_back(std::make_unique<VertexSplit>(std::move(*it)));
        splits.clear();
        splits.shrink_to_fit();
        for (size_t i = 0; i < group.records.size(); ++i) {
            group.records[i]->prev = i > 0 ? group.records[i - 1].get() : nullptr;
            group.records[i]->next = i + 1 < group.records.size() ? group.records[i + 1].get() : nullptr;
        }
        group.firstSplit = group.records.empty() ? nullptr : group.records.front().get();
        group.currentSplit = nullptr;
        group.appliedIndex = -1;
        group.splitCount = static_cast<int32_t>(group.records.size());
        total += group.splitCount;
    }
    object.appliedSplits = -1;
    object.splitTotal = total;
}

bool ApplyAllChains(MeshObject& object, const ProgressCallback& progress, std::string& error) {
    const double total = std::max(1, object.splitTotal);
    int64_t applied = 0;
    const int64_t reportStep = std::max<int64_t>(1, object.splitTotal / 50);
    for (int32_t g = 0; g < object.groupCount(); ++g) {
        const SplitGroup& group = object.groups[static_cast<size_t>(g)];
        for (int32_t i = 0; i < group.splitCount; ++i) {
            std::string refusal;
            if (!TryApplyNextSplit(object, g, &refusal)) {
                error = "internal error: mesh \"" + object.name + "\" group " + std::to_string(g) + " split " +
                        std::to_string(i) + " was refused: " + refusal;
                return false;
            }
            if (progress && ++applied % reportStep == 0)
                progress(kCollapsePhase + (1.0 - kCollapsePhase) * (static_cast<double>(applied) / total));
        }
    }
    return true;
}

} // namespace

bool BuildProgressiveMesh(const ImportedMesh& mesh, const BaseSize& size, const ProgressCallback& progress,
                          ProgressiveMesh& result, std::string& error) {
    if (mesh.triangles.empty()) {
        error = "mesh \"" + mesh.name + "\" has no triangles";
        return false;
    }
    CollapseMesh working;
    if (!BuildCollapseMesh(mesh, working, error)) return false;
    const std::vector<uint16_t> faceMaterial(mesh.triangles.size(),
                                             static_cast<uint16_t>(std::clamp<int32_t>(mesh.material, 0, 65535)));
    result = ProgressiveMesh{};
    result.targetFaces = TargetFaces(size, working.faceCount());
    CollapseHistory history = CollapseToTarget(working, faceMaterial, result.targetFaces, progress, 0.0, kCollapsePhase);
    result.baseFaces = working.aliveFaces;
    result.splitCount = history.collapseCount;

    result.object = LayOutBaseMesh(working, mesh);
    working = CollapseMesh{}; // the working copy is done; free it before the chains grow
    ComputeNormals(*result.object);
    LinkChains(*result.object, history);
    if (!ApplyAllChains(*result.object, progress, error)) {
        result.object.reset();
        return false;
    }
    ComputeNormals(*result.object);
    if (progress) progress(1.0);
    return true;
}

} // namespace vistrel
