#include "authoring/WrittenMesh.h"

#include <algorithm>
#include <utility>

namespace vistrel {
namespace {

// Each group's faces and vertices in the full mesh; a vertex counts for the group of the
// first face that names it (the input has no unused vertex).
std::vector<BaseMesh::GroupCounters> FullGroupCounts(const ImportedMesh& mesh, const CoarsenedMesh& coarsened) {
    std::vector<BaseMesh::GroupCounters> groups(static_cast<size_t>(coarsened.groupCount));
    std::vector<uint8_t> counted(mesh.positions.size(), 0);
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
        BaseMesh::GroupCounters& group = groups[coarsened.faceGroup[f]];
        group.faceCount += 1;
        for (const int32_t v : mesh.triangles[f])
            if (!counted[static_cast<size_t>(v)]) {
                counted[static_cast<size_t>(v)] = 1;
                group.vertexCount += 1;
            }
    }
    for (size_t g = 0; g < groups.size() && g < coarsened.anchors.size(); ++g) groups[g].anchorFace = coarsened.anchors[g];
    return groups;
}

// A group's chain runs against the collapse order: the last collapse is its first
// split, and the first collapse the split applied last.
void LinkChain(std::vector<VertexSplit>& collapseOrder) {
    const size_t n = collapseOrder.size();
    for (size_t i = 0; i < n; ++i) {
        collapseOrder[i].next = i > 0 ? &collapseOrder[i - 1] : nullptr;
        collapseOrder[i].prev = i + 1 < n ? &collapseOrder[i + 1] : nullptr;
    }
}

// The base tables moved into their new slots, corners and neighbours following.
BaseMesh Renumbered(BaseMesh&& base, const SlotRenumbering& to) {
    BaseMesh moved;
    moved.vertices.resize(base.vertices.size());
    moved.faces.resize(base.faces.size());
    for (size_t v = 0; v < base.vertices.size(); ++v)
        moved.vertices[static_cast<size_t>(to.vertexSlot[v])] = base.vertices[v];
    for (size_t f = 0; f < base.faces.size(); ++f) {
        BaseMesh::FaceEntry face = base.faces[f];
        if (face.present)
            for (int k = 0; k < 3; ++k) {
                face.corners[k] = RenumberedSlot(to.vertexSlot, face.corners[k]);
                face.neighbours[k] = RenumberedSlot(to.faceSlot, face.neighbours[k]);
            }
        moved.faces[static_cast<size_t>(to.faceSlot[f])] = face;
    }
    moved.groups = std::move(base.groups);
    for (BaseMesh::GroupCounters& group : moved.groups) group.anchorFace = RenumberedSlot(to.faceSlot, group.anchorFace);
    moved.activeVertices = base.activeVertices;
    moved.activeFaces = base.activeFaces;
    return moved;
}

} // namespace

bool MakeWrittenMesh(const ImportedMesh& mesh, CoarsenedMesh&& coarsened, WrittenMesh& written,
                     SlotRenumbering& baseFirst, std::string& error) {
    written = WrittenMesh{};
    written.history = std::move(coarsened.history);
    std::vector<std::vector<VertexSplit>>& splits = written.history.splitsOfGroup;
    splits.resize(static_cast<size_t>(coarsened.groupCount));

    FullMeshTables full;
    full.name = mesh.name.substr(0, 255);
    full.hasTexCoords = mesh.hasTexCoords();
    full.positions = mesh.positions;
    full.texCoords = mesh.texCoords;
    full.corners = mesh.triangles;
    full.neighbours = coarsened.neighbours;
    full.faceGroup = coarsened.faceGroup;
    full.material = static_cast<uint16_t>(std::clamp<int32_t>(mesh.material, 0, 65535));
    full.groups = FullGroupCounts(mesh, coarsened);
    for (std::vector<VertexSplit>& chain : splits) {
        LinkChain(chain);
        full.current.push_back(chain.empty() ? nullptr : &chain.front());
    }
    BaseMesh base;
    if (!DeriveBaseMesh(full, base, error)) return false;
    coarsened = CoarsenedMesh{};

    baseFirst = BaseFirstOfFullMesh(mesh.positions.size(), mesh.triangles.size(), splits);
    for (std::vector<VertexSplit>& chain : splits)
        for (VertexSplit& record : chain) RenumberSplit(record, baseFirst);

    WrittenObject& object = written.object;
    object.name = full.name;
    object.hasTexCoords = full.hasTexCoords ? 1 : 0;
    object.base = Renumbered(std::move(base), baseFirst);
    int32_t total = 0;
    for (const std::vector<VertexSplit>& chain : splits) {
        const int32_t count = static_cast<int32_t>(chain.size());
        object.groups.push_back({count, count - 1, {0, 0}, chain.empty() ? nullptr : &chain.back()});
        total += count;
    }
    object.splitTotal = total;
    return true;
}

} // namespace vistrel
