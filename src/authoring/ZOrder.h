#pragma once
// A point's place along the Z-order (Morton) curve through a box: the box is cut into
// 1024 cells an axis, and the bits of a point's three cell numbers are interleaved.
// Points close in space mostly get close codes, so sorting by the code puts a mesh's
// neighbouring elements into neighbouring slots whatever order its file listed them in.

#include "scene/Vec3.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace vistrel {

class ZOrder {
public:
    static constexpr uint32_t kCellsPerAxis = 1024;

    // The box from `low` to `high`; an axis on which the box is flat has one cell.
    ZOrder(Vec3 low, Vec3 high)
        : low_(low), perUnit_{PerUnit(low.x, high.x), PerUnit(low.y, high.y), PerUnit(low.z, high.z)} {}

    // Through the bounding box of the points `forEachPoint(add)` calls `add` with.
    template <class ForEachPoint>
    static ZOrder Around(ForEachPoint forEachPoint) {
        Vec3 low{FLT_MAX, FLT_MAX, FLT_MAX};
        Vec3 high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        forEachPoint([&](const Vec3& p) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        });
        return ZOrder(low, high);
    }

    // The code of a triangle's centre.
    uint32_t operator()(const Vec3& a, const Vec3& b, const Vec3& c) const {
        return (*this)(Vec3{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3});
    }

    // The code, below 2^30: x in bits 0, 3, 6, ..., y in 1, 4, ..., z in 2, 5, ...
    // A point outside the box takes the nearest cell.
    uint32_t operator()(const Vec3& p) const {
        return Spread(Cell(p.x, low_.x, perUnit_.x)) | (Spread(Cell(p.y, low_.y, perUnit_.y)) << 1) |
               (Spread(Cell(p.z, low_.z, perUnit_.z)) << 2);
    }

private:
    static float PerUnit(float low, float high) { return high > low ? kCellsPerAxis / (high - low) : 0.0f; }

    static uint32_t Cell(float at, float low, float perUnit) {
        const float cell = (at - low) * perUnit; // NaN goes to cell 0 below
        return cell > 0.0f ? static_cast<uint32_t>(std::min(cell, float(kCellsPerAxis - 1))) : 0u;
    }

    // The low 10 bits of `v`, each followed by two zero bits.
    static uint32_t Spread(uint32_t v) {
        v &= kCellsPerAxis - 1;
        v = (v | (v << 16)) & 0x030000ffu;
        v = (v | (v << 8)) & 0x0300f00fu;
        v = (v | (v << 4)) & 0x030c30c3u;
        v = (v | (v << 2)) & 0x09249249u;
        return v;
    }

    Vec3 low_;
    Vec3 perUnit_;
};

} // namespace vistrel
