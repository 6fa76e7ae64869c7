#pragma once
// The moved faces of a split record by address, for membership tests that never touch
// a face through a pointer that might not be one of them. A record moves the few faces
// on one side of a vertex, so the usual set is held inline and searched linearly; only
// a set larger than that is sorted (O(n log n)) and binary-searched.

#include "scene/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vistrel {

class MovedFaceSet {
public:
    // The faces of `slots` in the object (null for an empty or out-of-range slot), in
    // record order.
    MovedFaceSet(const MeshObject& object, const MovedFaceList& slots);
    MovedFaceSet(const MovedFaceSet&) = delete;
    MovedFaceSet& operator=(const MovedFaceSet&) = delete;

    size_t size() const { return count_; }
    const Face* at(size_t position) const { return count_ <= kInline ? inline_[position] : byPosition_[position]; }

    // The first position (in record order) holding `face`, or -1.
    int64_t PositionOf(const Face* face) const;
    bool Contains(const Face* face) const { return PositionOf(face) >= 0; }
    bool HasDuplicate() const;

private:
    static constexpr size_t kInline = 16;

    size_t count_ = 0;
    const Face* inline_[kInline]; // the first count_ are set
    std::vector<const Face*> byPosition_;                  // only when count_ > kInline
    std::vector<std::pair<const Face*, size_t>> sorted_;   // face, position; likewise
};

inline MovedFaceSet::MovedFaceSet(const MeshObject& object, const MovedFaceList& slots) : count_(slots.size()) {
    if (count_ <= kInline) {
        for (size_t i = 0; i < count_; ++i) inline_[i] = object.faceAt(slots[i]);
        return;
    }
    byPosition_.reserve(count_);
    sorted_.reserve(count_);
    for (size_t i = 0; i < count_; ++i) {
        byPosition_.push_back(object.faceAt(slots[i]));
        sorted_.emplace_back(byPosition_.back(), i);
    }
    std::sort(sorted_.begin(), sorted_.end());
}

inline int64_t MovedFaceSet::PositionOf(const Face* face) const {
    if (count_ <= kInline) {
        for (size_t i = 0; i < count_; ++i)
            if (inline_[i] == face) return static_cast<int64_t>(i);
        return -1;
    }
    // Pairs sort by face, then position: the first pair of a face has its first position.
    const auto hit = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<const Face*, size_t>(face, 0));
    return hit != sorted_.end() && hit->first == face ? static_cast<int64_t>(hit->second) : -1;
}

inline bool MovedFaceSet::HasDuplicate() const {
    if (count_ <= kInline) {
        for (size_t i = 0; i < count_; ++i)
            for (size_t j = i + 1; j < count_; ++j)
                if (inline_[i] == inline_[j]) return true;
        return false;
    }
    return std::adjacent_find(sorted_.begin(), sorted_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }) != sorted_.end();
}

} // namespace vistrel
