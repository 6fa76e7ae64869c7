// The CPU filter ahead of the selection pass: a face is dropped only when all its
// corners lie beyond one clip plane. Clip coordinates here are the positions themselves
// (identity matrix), so the clip volume is the cube [-1, 1]^3.

#include "interaction/PickRegionFilter.h"
#include "support/FreeTriangle.h"

#include <gtest/gtest.h>

#include <array>

namespace vistrel {
namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using Triangle = testing::FreeTriangle;

TEST(PickRegionFilter, DropsOnlyFacesWhollyBeyondOnePlane) {
    const PickRegionFilter filter(kIdentity);
    struct Case {
        const char* what;
        Vec3 a, b, c;
        bool kept;
    } cases[] = {
        {"inside", {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, true},
        {"beyond +x", {2, 0, 0}, {3, 1, 0}, {2, -1, 0}, false},
        {"beyond -z", {0, 0, -2}, {1, 0, -3}, {0, 1, -2}, false},
        // Corners beyond different planes: the triangle spans the region.
        {"covers the region", {-5, -5, 0}, {5, -5, 0}, {0, 5, 0}, true},
        // Corners beyond different planes but the triangle misses the region: kept
        // (conservative), GL clips it.
        {"passes a corner", {0.9f, 3, 0}, {3, 0.9f, 0}, {3, 3, 0}, true},
        {"just beyond the plane, within rounding", {1.00001f, 0, 0}, {1.00001f, 0.5f, 0}, {1.00001f, 0, 0.5f}, true},
    };
    for (const Case& c : cases) {
        Triangle t(c.a, c.b, c.c);
        EXPECT_EQ(filter.MayTouch(t.face), c.kept) << c.what;
    }
}

TEST(PickRegionFilter, UsesTheHomogeneousW) {
    // w = 2 for every point: the region doubles.
    double scaleW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    const PickRegionFilter filter(scaleW);
    EXPECT_EQ(filter.OutsideBits({1.5f, 0, 0}), 0);
    EXPECT_EQ(filter.OutsideBits({2.5f, -2.5f, 0}), 2 | 4);
}

} // namespace
} // namespace vistrel
