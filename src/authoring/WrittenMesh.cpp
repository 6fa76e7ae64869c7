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
    // Numbered base first before the base is derived: the tables are copied into those
    // slots once, with the records and anchors already renumbered.
    baseFirst = BaseFirstOfFullMesh(mesh.positions.size(), mesh.triangles.size(), splits);
    for (std::vector<VertexSplit>& chain : splits)
        for (VertexSplit& record : chain) RenumberSplit(record, baseFirst);
    for (BaseMesh::GroupCounters& group : full.groups) group.anchorFace = RenumberedSlot(baseFirst.faceSlot, group.anchorFace);
    full.vertexSlot = baseFirst.vertexSlot;
    full.faceSlot = baseFirst.faceSlot;
    for (std::vector<VertexSplit>& chain : splits) {
        LinkChain(chain);
        full.current.push_back(chain.empty() ? nullptr : &chain.front());
    }
    WrittenObject& object = written.object;
    if (!DeriveBaseMesh(full, object.base, error)) return false;
    coarsened = CoarsenedMesh{};

    object.name = full.name;
    object.hasTexCoords = full.hasTexCoords ? 1 : 0;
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
