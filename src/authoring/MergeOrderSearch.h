#pragma once
// The order of a cluster's last few merges, chosen by where it puts the base vertex.
//
// The base vertex is the mean of its cluster's vertices weighted by 2^-depth in the tree
// of merges, so the last merges move it the most: with a handful of vertices left, one
// order can leave it on the surface and another sunk well below it. Every order of the
// remaining merges is tried (a merge joins two vertices that share an edge, and the
// merged vertex shares the edges of both), and each is judged by the quadric error of
// the position it ends at.

#include "authoring/Quadric.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vistrel {

inline constexpr int kMaxSearchedVertices = 5; // at most 10 x 6 x 3 orders of 4 merges to try

struct ClusterVertex {
    Vec3 position;
    uint32_t adjacent = 0; // bit k: joined by an edge to vertex k of the same list
};

struct FirstMerge {
    double finalError = 0; // the least error at the end of any order that starts with this merge
    int first = 0;         // the two vertices of the list it merges, first < second
    int second = 0;
};

// Every merge that can come first among `vertices` (2 to kMaxSearchedVertices of them,
// connected through their edges), least final error first, into `ranked`. Positions are
// merged exactly as the collapses will merge them (MergedPosition). At most 180 orders
// for 5 vertices, each judged by one error evaluation.
void RankFirstMerges(std::span<const ClusterVertex> vertices, const Quadric& error, std::vector<FirstMerge>& ranked);

} // namespace vistrel
