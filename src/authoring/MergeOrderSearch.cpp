#include "authoring/MergeOrderSearch.h"

#include "authoring/CollapseLegality.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <tuple>

namespace vistrel {
namespace {

using Vertices = std::array<ClusterVertex, kMaxSearchedVertices>;

// `vertices` after merging `second` into `first`: the merged vertex takes the midpoint
// and the edges of both. The caller drops `second` from the present vertices (a bit
// mask, as `adjacent` is).
Vertices Merged(const Vertices& vertices, int count, int first, int second) {
    Vertices out = vertices;
    const uint32_t firstBit = 1u << first, secondBit = 1u << second;
    out[first].position = MergedPosition(vertices[first].position, vertices[second].position);
    out[first].adjacent = (vertices[first].adjacent | vertices[second].adjacent) & ~(firstBit | secondBit);
    for (int k = 0; k < count; ++k)
        if (k != first && (out[k].adjacent & secondBit)) out[k].adjacent = (out[k].adjacent & ~secondBit) | firstBit;
    return out;
}

// The least error at the end of any order of merges of the `present` vertices.
double LeastFinalError(const Vertices& vertices, int count, uint32_t present, const Quadric& error) {
    if (std::popcount(present) == 1) return error.Error(vertices[std::countr_zero(present)].position);
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
        if (!(present >> i & 1)) continue;
        for (int j = i + 1; j < count; ++j) {
            if (!(present >> j & 1) || !(vertices[i].adjacent >> j & 1)) continue;
            least = std::min(least, LeastFinalError(Merged(vertices, count, i, j), count, present & ~(1u << j), error));
        }
    }
    return least;
}

} // namespace

void RankFirstMerges(std::span<const ClusterVertex> vertices, const Quadric& error, std::vector<FirstMerge>& ranked) {
    ranked.clear();
    const int count = static_cast<int>(std::min<size_t>(vertices.size(), kMaxSearchedVertices));
    Vertices start{};
    std::copy_n(vertices.begin(), count, start.begin());
    const uint32_t all = (1u << count) - 1;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (start[i].adjacent >> j & 1)
                ranked.push_back({LeastFinalError(Merged(start, count, i, j), count, all & ~(1u << j), error), i, j});
    std::sort(ranked.begin(), ranked.end(), [](const FirstMerge& x, const FirstMerge& y) {
        return std::tie(x.finalError, x.first, x.second) < std::tie(y.finalError, y.first, y.second);
    });
}

} // namespace vistrel
