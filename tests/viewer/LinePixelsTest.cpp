// The pixels a one-pixel line lights, as LinePixels tells them, against the lines
// OSMesa really draws: every pixel it lights must be one LinePixels says may be lit,
// and every pixel LinePixels says is surely lit must be lit.
#include "viewer/LinePixels.h"
#include "viewer/OffscreenSurface.h"

#include <gtest/gtest.h>

#include "viewer/TestGl.h"

#include <GL/gl.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

constexpr int kSize = 24;


class LineRaster : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(surface.MakeCurrent(kSize, kSize)) << surface.error();
        TEST_GL(glViewport)(0, 0, kSize, kSize);
        TEST_GL(glMatrixMode)(GL_PROJECTION);
        TEST_GL(glLoadIdentity)();
        TEST_GL(glOrtho)(0, kSize, 0, kSize, -1, 1); // window coordinates as they are
        TEST_GL(glMatrixMode)(GL_MODELVIEW);
        TEST_GL(glLoadIdentity)();
        TEST_GL(glDisable)(GL_DEPTH_TEST);
        TEST_GL(glDisable)(GL_LINE_SMOOTH);
        TEST_GL(glDisable)(GL_BLEND);
        TEST_GL(glDisable)(GL_LIGHTING);
        TEST_GL(glDisable)(GL_TEXTURE_2D);
        TEST_GL(glDisable)(GL_DITHER);
        TEST_GL(glLineWidth)(1.0f);
        TEST_GL(glClearColor)(0, 0, 0, 1);
        TEST_GL(glColor3f)(1, 1, 1);
    }

    // The first disagreement between GL's picture of the line and LinePixels, or "".
    std::string Disagreement(WindowPoint from, WindowPoint to) {
        TEST_GL(glClear)(GL_COLOR_BUFFER_BIT);
        TEST_GL(glBegin)(GL_LINES);
        TEST_GL(glVertex2f)(from.x, from.y);
        TEST_GL(glVertex2f)(to.x, to.y);
        TEST_GL(glEnd)();
        surface.Finish();
        const LinePixels line(from, to);
        const PixelBox& box = line.candidates();
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                const bool lit = surface.pixelAt(column, row)[0] > 127;
                const bool inBox = column >= box.firstColumn && column <= box.lastColumn && row >= box.firstRow &&
                                   row <= box.lastRow;
                const LineLight light = line.At(column, row);
                const bool wrong = (lit && (light == LineLight::Never || !inBox)) || (!lit && light == LineLight::Surely);
                if (!wrong) continue;
                std::ostringstream text;
                text.precision(9);
                text << "line (" << from.x << ", " << from.y << ") -> (" << to.x << ", " << to.y << "), pixel "
                     << column << ", " << row << ": GL " << (lit ? "lights" : "leaves") << " it, judged "
                     << (light == LineLight::Never ? "never" : light == LineLight::Maybe ? "maybe" : "surely")
                     << (inBox ? "" : " (outside the candidates)");
                return text.str();
            }
        }
        return "";
    }

    OffscreenSurface surface;
};

// Random lines up to three pixels long, in every direction; then the same with their
// ends on a grid of eighths of a pixel, where ends fall on pixel centres, edges and the
// corners of diamonds, and lines run along rows, columns and diagonals.
TEST_F(LineRaster, ShortLinesInEveryDirection) {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> position(8.0f, 16.0f), length(0.0f, 3.0f), angle(0.0f, 6.2831853f);
    std::uniform_int_distribution<int> eighths(64, 128), step(-24, 24);
    int surely = 0, maybe = 0;
    for (int k = 0; k < 10000; ++k) {
        WindowPoint from, to;
        if (k % 2 == 0) {
            from = {position(random), position(random)};
            const float l = length(random), a = angle(random);
            to = {from.x + l * std::cos(a), from.y + l * std::sin(a)};
        } else {
            const int x = eighths(random), y = eighths(random);
            const int sx = step(random), sy = k % 6 == 1 ? 0 : k % 6 == 3 ? sx : step(random);
            from = {static_cast<float>(x) / 8.0f, static_cast<float>(y) / 8.0f};
            to = {static_cast<float>(x + sx) / 8.0f, static_cast<float>(y + sy) / 8.0f};
        }
        ASSERT_EQ(Disagreement(from, to), "");
        if (k % 2 == 1) continue; // ties by the dozen
        const LinePixels line(from, to);
        const PixelBox& box = line.candidates();
        for (int row = box.firstRow; row <= box.lastRow; ++row)
            for (int column = box.firstColumn; column <= box.lastColumn; ++column) {
                const LineLight light = line.At(column, row);
                surely += light == LineLight::Surely;
                maybe += light == LineLight::Maybe;
            }
    }
    EXPECT_LT(maybe * 3, surely) << "the slack leaves most pixels decided";
}

} // namespace
} // namespace vistrel
