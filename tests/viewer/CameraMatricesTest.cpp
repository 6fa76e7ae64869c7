// Our camera matrices on real GL, against the formulas they stand for: the projection,
// the view and the pick region, each multiplied onto a matrix already there, and the
// requests that name no matrix leaving it as it was.
#include "viewer/CameraMatrices.h"
#include "viewer/GlApi.h"
#include "viewer/OffscreenSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vistrel {
namespace {

using Matrix = std::array<double, 16>; // column-major, as GL keeps it

// Computes a times b, so b acts first on a vector. GL multiplies onto its current matrix in the
// same order, which is why the tests expect Multiply(kStart, formula).
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return product;
}

// A matrix from its rows, as the formulas are written.
Matrix FromRows(const std::array<std::array<double, 4>, 4>& rows) {
    Matrix m{};
    // Transposes into column-major storage: rows[0][3], the x translation, lands in m[12].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m[column * 4 + row] = rows[row][column];
    return m;
}

// An arbitrary matrix already on the stack, so a multiplication shows as one.
const Matrix kStart = {0.5, 0.1, -0.2, 0, 0.3, 1.5, 0.2, 0, -0.1, 0.4, 2.0, 0, 1, -2, 3, 1};

// Each test lets After run one camera call on top of kStart in a real context and compares what GL
// then holds with the product worked out here in doubles.
class CameraMatrices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(surface_.MakeCurrent(4, 4)) << surface_.error();
        // Loading and multiplying act on the selected matrix, and After reads back the modelview
        // one, so that must be the one selected.
        gl.MatrixMode(GL_MODELVIEW);
    }
    // Loads kStart, runs `multiply`, and reads the result back.
    template <class Multiply>
    Matrix After(Multiply multiply) {
        GLfloat start[16];
        for (int i = 0; i < 16; ++i) start[i] = static_cast<GLfloat>(kStart[i]);
        gl.LoadMatrixf(start);
        multiply();
        Matrix result;
        gl.GetDoublev(GL_MODELVIEW_MATRIX, result.data());
        return result;
    }
    static void ExpectNear(const Matrix& actual, const Matrix& expected, const char* what) {
        // The tolerance is relative above 1 and absolute below, as GL may keep only float
        // precision. In the perspective case with depths 3 and 4, element 14 is 2.0 * -24 = -48
        // and may be off by 9.6e-5.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], 2e-6 * std::max(1.0, std::abs(expected[i]))) << what << " element " << i;
    }
    OffscreenSurface surface_;
};

TEST_F(CameraMatrices, PerspectiveIsTheProjectionOfItsFormula) {
    struct Case { double fovy, aspect, zNear, zFar; };
    for (const Case& c : {Case{45, 4.0 / 3.0, 0.5, 20}, Case{90, 1, 1, 1000}, Case{10, 0.5, 0.01, 5}, Case{170, 2, 3, 4}}) {
        // Dividing by 360 halves the angle and turns degrees into radians at once: a field of view
        // of 90 gives tan(45 degrees), so f = 1.
        const double f = 1 / std::tan(c.fovy * std::numbers::pi / 360);
        const Matrix projection = FromRows({{{f / c.aspect, 0, 0, 0},
                                             {0, f, 0, 0},
                                             {0, 0, (c.zFar + c.zNear) / (c.zNear - c.zFar), 2 * c.zFar * c.zNear / (c.zNear - c.zFar)},
                                             {0, 0, -1, 0}}});
        ExpectNear(After([&] { MultiplyPerspective(c.fovy, c.aspect, c.zNear, c.zFar); }), Multiply(kStart, projection),
                   "perspective");
    }
}

// The cases cover an axis-aligned view, an up vector of length 7, whose length must not matter,
// and one that is neither a unit vector nor perpendicular to the view.
TEST_F(CameraMatrices, LookAtTurnsTheViewOntoMinusZAndMovesTheEyeToTheOrigin) {
    struct Case { std::array<double, 3> eye, target, up; };
    for (const Case& c : {Case{{0, -4, 0}, {0, 0, 0}, {0, 0, 1}}, Case{{1, 2, 3}, {-2, 0.5, 1}, {0, 0, 7}},
                          Case{{5, 5, 5}, {0, 0, 0}, {0.1, 1, 0.2}}}) {
        auto unit = [](std::array<double, 3> v) {
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            return std::array<double, 3>{v[0] / length, v[1] / length, v[2] / length};
        };
        auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
            return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        };
        const auto forward = unit({c.target[0] - c.eye[0], c.target[1] - c.eye[1], c.target[2] - c.eye[2]});
        // Normalised because the cross product is shorter than 1 when up leans towards the view
        // direction, and longer when up itself is long.
        const auto side = unit(cross(forward, c.up));
        // Needs no normalising: side and forward are perpendicular unit vectors.
        const auto up = cross(side, forward);
        const Matrix rotation = FromRows({{{side[0], side[1], side[2], 0},
                                           {up[0], up[1], up[2], 0},
                                           {-forward[0], -forward[1], -forward[2], 0},
                                           {0, 0, 0, 1}}});
        // The translation acts first, bringing the eye to the origin before the turn. In the first
        // case the target (0, 0, 0) moves to (0, 4, 0) and is then turned to (0, 0, -4), straight
        // ahead on minus z.
        const Matrix translation = FromRows({{{1, 0, 0, -c.eye[0]}, {0, 1, 0, -c.eye[1]}, {0, 0, 1, -c.eye[2]}, {0, 0, 0, 1}}});
        ExpectNear(After([&] {
                       MultiplyLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], c.up[0],
                                      c.up[1], c.up[2]);
                   }),
                   Multiply(kStart, Multiply(rotation, translation)), "look at");
    }
}

// The last case has a viewport that does not start at (0, 0), so a forgotten origin would show.
TEST_F(CameraMatrices, PickRegionMapsTheRegionOntoTheWholeClipVolume) {
    struct Case { double x, y, width, height; std::array<GLint, 4> viewport; };
    for (const Case& c : {Case{400, 300, 1, 1, {0, 0, 800, 600}}, Case{10.5, 590, 3, 2, {0, 0, 800, 600}},
                          Case{120, 80, 5, 5, {100, 50, 64, 48}}}) {
        const auto& v = c.viewport;
        const double sx = v[2] / c.width, sy = v[3] / c.height;
        // For that last case sx = 64 / 5 = 12.8 and tx = (64 - 2 * 20) / 5 = 4.8.
        const double tx = (v[2] - 2 * (c.x - v[0])) / c.width, ty = (v[3] - 2 * (c.y - v[1])) / c.height;
        const Matrix region = FromRows({{{sx, 0, 0, tx}, {0, sy, 0, ty}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
        ExpectNear(After([&] { MultiplyPickRegion(c.x, c.y, c.width, c.height, v.data()); }), Multiply(kStart, region),
                   "pick region");
        // The region's centre lands in the middle of the clip volume: (x, y) in window
        // coordinates is (2 (x - vx) / vw - 1, ...) in normalised ones.
        const double ndcX = 2 * (c.x - v[0]) / v[2] - 1, ndcY = 2 * (c.y - v[1]) / v[3] - 1;
        // Checks the expected matrix itself rather than the call: in the last case ndcX is 2 * 20
        // / 64 - 1 = -0.375, and 12.8 * -0.375 + 4.8 = 0.
        EXPECT_NEAR(sx * ndcX + tx, 0, 1e-9);
        EXPECT_NEAR(sy * ndcY + ty, 0, 1e-9);
    }
}

TEST_F(CameraMatrices, RequestsThatNameNoMatrixLeaveItAsItWas) {
    const GLint viewport[4] = {0, 0, 800, 600};
    Matrix start;
    // Rounded to float as After does when loading, so the comparison starts from the values GL was
    // given.
    for (int i = 0; i < 16; ++i) start[i] = static_cast<GLfloat>(kStart[i]);
    // Equal depths would divide by zero in the projection's third row, as aspect 0 would in its
    // first; a zero angle has tangent 0, leaving f without a finite value.
    ExpectNear(After([] { MultiplyPerspective(45, 1, 2, 2); }), start, "zNear == zFar");
    ExpectNear(After([] { MultiplyPerspective(45, 0, 1, 10); }), start, "aspect 0");
    ExpectNear(After([] { MultiplyPerspective(0, 1, 1, 10); }), start, "no field of view");
    ExpectNear(After([&] { MultiplyPickRegion(10, 10, 0, 1, viewport); }), start, "no width");
    // A negative height would still give finite numbers, namely a flipped region, so this expects
    // a refusal by sign and not merely a guard against dividing by zero.
    ExpectNear(After([&] { MultiplyPickRegion(10, 10, 1, -1, viewport); }), start, "negative height");
}

} // namespace
} // namespace vistrel
