#pragma once
// A set of vertices collected while walking the faces around a vertex, each kept once.
// Such a ring holds about a dozen vertices, so the first ones sit in an inline array
// searched linearly; a larger ring spills into a vector that is sorted and made unique
// when read. The order of the vertices is not kept: callers only visit each once.

#include "scene/Mesh.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vistrel {

class UniqueVertices {
public:
    void Add(Vertex* vertex) {
        for (size_t i = 0; i < inlineCount_; ++i)
            if (inline_[i] == vertex) return;
        if (inlineCount_ < kInline) {
            inline_[inlineCount_++] = vertex;
            return;
        }
        spilled_.push_back(vertex);
    }

    // Every vertex added, each once, in no particular order.
    std::span<Vertex* const> Vertices() {
        if (spilled_.empty()) return {inline_, inlineCount_};
        spilled_.insert(spilled_.end(), inline_, inline_ + inlineCount_);
        inlineCount_ = 0;
        std::sort(spilled_.begin(), spilled_.end());
        spilled_.erase(std::unique(spilled_.begin(), spilled_.end()), spilled_.end());
        return spilled_;
    }

private:
    static constexpr size_t kInline = 32;
    Vertex* inline_[kInline] = {};
    size_t inlineCount_ = 0;
    std::vector<Vertex*> spilled_;
};

} // namespace vistrel
