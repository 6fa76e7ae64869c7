/*
 * Builds two tables from old slot to new slot, one for vertices and one for triangles, then copies
 * the mesh through them. Both tables come from one radix sort, fed with a position's code for a
 * vertex and the code of three corners for a triangle. A mesh whose indices cannot be followed
 * skips the sort and gets tables that move nothing. Tables of two successive reorderings can be
 * chained into one.
 */
#include "authoring/InputZOrder.h"

#include "authoring/ZOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vistrel {
namespace {

// newIndex[old index], sorting the indices 0 .. count - 1 by code(index), then by index:
// a stable radix sort of the 30-bit codes, ten bits a pass. It gives what sorting the
// (code, index) pairs gives, in a fraction of the time for a million faces.
template <class Code>
std::vector<int32_t> SortedOrder(size_t count, Code code) {
    constexpr int kBits = 10;
    constexpr uint32_t kBuckets = 1u << kBits;
    static_assert(ZOrder::kCellsPerAxis == kBuckets, "three passes of kBits cover a code");
    std::vector<std::pair<uint32_t, int32_t>> keyed(count), other(count);
    for (size_t i = 0; i < count; ++i) keyed[i] = {code(i), static_cast<int32_t>(i)};
    for (int shift = 0; shift < 30; shift += kBits) {
        // Counts go one place up, so that after the running sum start[b] is the first place for
        // digit b. Digits 2, 0, 2 give start 0, 1, 1, 3: the 0 goes to place 0, the twos to places
        // 1 and 2.
        std::vector<size_t> start(kBuckets + 1, 0);
        for (const auto& entry : keyed) ++start[((entry.first >> shift) & (kBuckets - 1)) + 1];
        for (uint32_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
        // Entries with equal digits must keep their order here, or this pass would undo the
        // sorting by lower digits done before it.
        for (const auto& entry : keyed) other[start[(entry.first >> shift) & (kBuckets - 1)]++] = entry;
        keyed.swap(other);
    }
    std::vector<int32_t> newIndex(count);
    // The sorted list gives the old index at each new place; this inverts it. Old indices 2, 0, 1
    // in sorted order give newIndex 1, 2, 0.
    for (size_t at = 0; at < count; ++at) newIndex[static_cast<size_t>(keyed[at].second)] = static_cast<int32_t>(at);
    return newIndex;
}

// Whether every triangle names a vertex there is and every vertex has its texture
// coordinate, if any has one: what sorting reads. The builder checks the rest.
bool SortableMesh(const ImportedMesh& mesh) {
    if (mesh.hasTexCoords() && mesh.texCoords.size() != mesh.positions.size()) return false;
    for (const auto& triangle : mesh.triangles)
        for (const int32_t vertex : triangle)
            if (vertex < 0 || static_cast<size_t>(vertex) >= mesh.positions.size()) return false;
    return true;
}

std::vector<int32_t> Unmoved(size_t count) {
    std::vector<int32_t> same(count);
    std::iota(same.begin(), same.end(), 0);
    return same;
}

} // namespace

ImportedMesh SortedAlongZOrder(const ImportedMesh& mesh, SlotRenumbering& moved) {
    if (!SortableMesh(mesh)) {
        // The tables still cover every vertex and triangle, so a caller can index or compose them
        // as after a sort.
        moved = {Unmoved(mesh.positions.size()), Unmoved(mesh.triangles.size())};
        return mesh;
    }
    const ZOrder zOrder = ZOrder::Around([&](auto add) {
        for (const Vec3& p : mesh.positions) add(p);
    });
    moved.vertexSlot = SortedOrder(mesh.positions.size(), [&](size_t v) { return zOrder(mesh.positions[v]); });
    moved.faceSlot = SortedOrder(mesh.triangles.size(), [&](size_t t) {
        const auto& [a, b, c] = mesh.triangles[t];
        return zOrder(mesh.positions[static_cast<size_t>(a)], mesh.positions[static_cast<size_t>(b)],
                      mesh.positions[static_cast<size_t>(c)]);
    });

    // Starts from an empty mesh: a field added to ImportedMesh is lost unless it is copied here
    // too.
    ImportedMesh sorted;
    sorted.name = mesh.name;
    sorted.material = mesh.material;
    sorted.positions.resize(mesh.positions.size());
    sorted.texCoords.resize(mesh.texCoords.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const size_t to = static_cast<size_t>(moved.vertexSlot[v]);
        sorted.positions[to] = mesh.positions[v];
        if (mesh.hasTexCoords()) sorted.texCoords[to] = mesh.texCoords[v];
    }
    sorted.triangles.resize(mesh.triangles.size());
    // A triangle moves to its new slot and its corners are renamed to the vertices' new slots;
    // keeping corner k at k preserves the winding.
    for (size_t t = 0; t < mesh.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            sorted.triangles[static_cast<size_t>(moved.faceSlot[t])][k] =
                moved.vertexSlot[static_cast<size_t>(mesh.triangles[t][k])];
    return sorted;
}

// If `first` sends 0 to 2 and `second` sends 2 to 1, the result sends 0 to 1. Slots are not
// checked, so `second` must have an entry for each slot `first` gives.
SlotRenumbering Composed(const SlotRenumbering& first, const SlotRenumbering& second) {
    SlotRenumbering both;
    both.vertexSlot.reserve(first.vertexSlot.size());
    for (const int32_t slot : first.vertexSlot) both.vertexSlot.push_back(second.vertexSlot[static_cast<size_t>(slot)]);
    both.faceSlot.reserve(first.faceSlot.size());
    for (const int32_t slot : first.faceSlot) both.faceSlot.push_back(second.faceSlot[static_cast<size_t>(slot)]);
    return both;
}

} // namespace vistrel
