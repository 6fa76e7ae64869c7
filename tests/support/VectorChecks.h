#pragma once
// Comparing vectors in tests: EXPECT_VEC3_NEAR(actual, expected, tolerance) checks every
// coordinate and, on failure, names the caller's line, the coordinate and both vectors.

#include "scene/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vistrel::testing {

inline ::testing::AssertionResult Vec3Near(const char* actualText, const char* expectedText, const char*, Vec3 actual,
                                           Vec3 expected, float tolerance) {
    const float differences[3] = {actual.x - expected.x, actual.y - expected.y, actual.z - expected.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(differences[axis]) <= tolerance) continue;
        return ::testing::AssertionFailure()
               << actualText << " = (" << actual.x << ", " << actual.y << ", " << actual.z << ") differs from "
               << expectedText << " = (" << expected.x << ", " << expected.y << ", " << expected.z << ") by "
               << differences[axis] << " in " << "xyz"[axis] << ", more than " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

} // namespace vistrel::testing

#define EXPECT_VEC3_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::vistrel::testing::Vec3Near, actual, expected, tolerance)
