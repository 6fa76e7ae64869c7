#include "authoring/StreamOrder.h"

#include <algorithm>
#include <numeric>

namespace vistrel {

CollapseDepths::CollapseDepths(int32_t vertexCount, int32_t faceCount)
    : faceDepth_(static_cast<size_t>(faceCount), 0), vertexDepth_(static_cast<size_t>(vertexCount), 0) {}

int32_t CollapseDepths::Record(const CollapseMesh& mesh, const CollapseCandidate& c) {
    fan_.clear();
    const auto gather = [this](int32_t face) {
        fan_.push_back(face);
        return true;
    };
    // The two fans share the left and right face; counting them twice is harmless.
    ForEachFaceAround(mesh, c.kept, gather);
    ForEachFaceAround(mesh, c.removed, gather);
    const int32_t listed[4] = {c.kept, c.removed, c.leftVertex, c.rightVertex};

    int32_t deepest = 0;
    for (const int32_t face : fan_) deepest = std::max(deepest, faceDepth_[static_cast<size_t>(face)]);
    for (const int32_t vertex : listed) deepest = std::max(deepest, vertexDepth_[static_cast<size_t>(vertex)]);
    const int32_t depth = deepest + 1;
    for (const int32_t face : fan_) faceDepth_[static_cast<size_t>(face)] = depth;
    for (const int32_t vertex : listed) vertexDepth_[static_cast<size_t>(vertex)] = depth;
    return depth;
}

std::vector<int32_t> StreamOrder(std::vector<VertexSplit>& splits, const std::vector<int32_t>& depths) {
    std::vector<int32_t> order(splits.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (depths[a] != depths[b]) return depths[a] > depths[b];
        if (splits[a].splitVertex != splits[b].splitVertex) return splits[a].splitVertex < splits[b].splitVertex;
        return a > b; // one split vertex split twice in a level cannot happen; kept total anyway
    });
    // From the last level back: each level takes the highest priority from it to the end.
    float highest = 0.0f;
    for (size_t end = order.size(); end > 0;) {
        size_t begin = end;
        const int32_t depth = depths[order[end - 1]];
        while (begin > 0 && depths[order[begin - 1]] == depth) --begin;
        for (size_t i = begin; i < end; ++i) highest = std::max(highest, splits[order[i]].priority);
        for (size_t i = begin; i < end; ++i) splits[order[i]].priority = highest;
        end = begin;
    }
    return order;
}

} // namespace vistrel
