// The off-screen surface on real OSMesa: that GL works in this program at all, the
// context's size, depth and one-time state, rebuilding on resize, and pixel order.
#include "viewer/OffscreenSurface.h"
#include "viewer/TestGl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vistrel {
namespace {

TEST(OffscreenSurface, RendersInThisProgram) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.MakeCurrent(16, 8)) << surface.error();
    EXPECT_TRUE(surface.error().empty());
    const GLubyte* renderer = TEST_GL(glGetString)(GL_RENDERER);
    ASSERT_NE(renderer, nullptr);
    GLint depthBits = 0;
    TEST_GL(glGetIntegerv)(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24) << "renderer " << renderer;

    TEST_GL(glClearColor)(1.0f, 0.5f, 0.0f, 1.0f);
    TEST_GL(glClear)(GL_COLOR_BUFFER_BIT);
    surface.Finish();
    // The last column of the last row of a 16 x 8 surface, so the clear must have reached the far
    // corner.
    const uint8_t* pixel = surface.pixelAt(15, 7);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may be rounded either way.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
}

TEST(OffscreenSurface, AppliesOneTimeStateToEachNewContext) {
    OffscreenSurface surface;
    // Both sizes go through the same surface and differ, so the second pass checks a rebuilt
    // context rather than the first one again.
    for (const auto& [width, height] : {std::pair{40, 30}, std::pair{50, 20}}) {
        ASSERT_TRUE(surface.MakeCurrent(width, height)) << surface.error();
        GLint viewport[4] = {};
        TEST_GL(glGetIntegerv)(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], width);
        EXPECT_EQ(viewport[3], height);
        // GL itself starts with GL_LESS, a point size of 1 and an unpack alignment of 4, so those
        // checks fail if the set-up is left out for either context.
        GLint value = 0;
        TEST_GL(glGetIntegerv)(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, GL_LEQUAL);
        TEST_GL(glGetIntegerv)(GL_CULL_FACE_MODE, &value);
        EXPECT_EQ(value, GL_BACK);
        GLfloat size = 0;
        TEST_GL(glGetFloatv)(GL_POINT_SIZE, &size);
        EXPECT_EQ(size, 2.0f);
        TEST_GL(glGetTexParameteriv)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_REPEAT);
        TEST_GL(glGetTexEnviv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
        TEST_GL(glGetIntegerv)(GL_UNPACK_ALIGNMENT, &value);
        EXPECT_EQ(value, 1);
        TEST_GL(glGetIntegerv)(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW) << "the start-up check must leave the matrix mode as GL starts";
    }
}

TEST(OffscreenSurface, RebuildsOnlyWhenTheSizeChanges) {
    struct Step {
        int width, height;
        // The running total since the surface was made, not the builds of this step, so the steps
        // depend on their order.
        int builds;
        float aspect;
    };
    const Step steps[] = {
        {400, 300, 1, 4.0f / 3.0f}, {400, 300, 1, 4.0f / 3.0f}, // same size: same context
        {400, 200, 2, 2.0f},        {300, 200, 3, 1.5f},        // height alone, width alone
        {64, 0, 4, 1.0f},           {64, 0, 4, 1.0f},           // empty: no division
        {-5, 10, 5, 0.0f},                                      // negative counts as 0
    };
    // Declared outside the loop because the build count and the comparison with the previous size
    // must carry over from step to step.
    OffscreenSurface surface;
    for (const Step& step : steps) {
        ASSERT_TRUE(surface.MakeCurrent(step.width, step.height)) << surface.error();
        EXPECT_EQ(surface.contextBuilds(), step.builds) << step.width << " x " << step.height;
        EXPECT_FLOAT_EQ(surface.aspect(), step.aspect) << step.width << " x " << step.height;
    }
    // State after the last step, -5 x 10: the width is held at 0, so there are no bytes, no pixel
    // pointer and no rows, although MakeCurrent succeeded.
    EXPECT_EQ(surface.width(), 0);
    EXPECT_EQ(surface.pixelBytes(), 0u);
    EXPECT_EQ(surface.pixels(), nullptr);
    EXPECT_TRUE(surface.RowsTopDown().empty());
}

TEST(OffscreenSurface, GivesRowsBottomUpAndTopDown) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.MakeCurrent(4, 6)) << surface.error();
    TEST_GL(glClearColor)(0, 0, 1, 1);
    TEST_GL(glClear)(GL_COLOR_BUFFER_BIT);
    TEST_GL(glEnable)(GL_SCISSOR_TEST);
    // The box starts at y = 4 and is 2 high, counted from the bottom, so it covers rows 4 and 5 of
    // 6. glClear respects the scissor box, which leaves rows 0 to 3 blue.
    TEST_GL(glScissor)(0, 4, 4, 2); // the top two rows red
    TEST_GL(glClearColor)(1, 0, 0, 1);
    TEST_GL(glClear)(GL_COLOR_BUFFER_BIT);
    TEST_GL(glDisable)(GL_SCISSOR_TEST);
    surface.Finish();

    EXPECT_EQ(surface.pixelAt(0, 0)[2], 255) << "GL's row 0 is the bottom";
    EXPECT_EQ(surface.pixelAt(0, 5)[0], 255);
    const std::vector<uint8_t> rows = surface.RowsTopDown();
    ASSERT_EQ(rows.size(), 4u * 6u * 4u);
    EXPECT_EQ(rows[0], 255) << "top-down row 0 is the top";
    EXPECT_EQ(rows[2], 0);
    // Byte 82: five rows of four pixels at four bytes each, plus 2 for blue. It belongs to the
    // first pixel of the bottom row.
    EXPECT_EQ(rows[(5 * 4) * 4 + 2], 255);

    // Into a wider destination row (a widget image with padding), padding untouched.
    const size_t stride = 4 * 4 + 8;
    // 0x55 is neither 0 nor 255, the values the two clears write, so a stray write into the
    // padding would show.
    std::vector<uint8_t> padded(stride * 6, 0x55);
    surface.CopyRowsTopDown(padded.data(), stride);
    EXPECT_EQ(std::memcmp(padded.data(), rows.data(), 16), 0);
    // The first padding byte of the top row, straight after its 16 bytes of pixels.
    EXPECT_EQ(padded[16], 0x55);
    // The last row starts at byte 120 in the padded copy and at byte 80 in the packed one.
    EXPECT_EQ(std::memcmp(padded.data() + 5 * stride, rows.data() + 5 * 16, 16), 0);
}

TEST(OffscreenSurface, RefusesASizeOSMesaCannotDrawAndRecovers) {
    OffscreenSurface surface;
    EXPECT_FALSE(surface.MakeCurrent(20000, 1));
    EXPECT_FALSE(surface.ready());
    EXPECT_NE(surface.error().find("20000 x 1"), std::string::npos) << surface.error();
    // The same surface is used again, so a refused size must neither block a later one nor leave
    // its error text behind.
    ASSERT_TRUE(surface.MakeCurrent(8, 8)) << surface.error();
    EXPECT_TRUE(surface.error().empty());
}

TEST(OffscreenSurface, ReleaseFreesAndTheNextPaintRebuilds) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.MakeCurrent(8, 8));
    surface.Release();
    EXPECT_FALSE(surface.ready());
    EXPECT_EQ(surface.pixelBytes(), 0u);
    // The size is the same as before, which alone would not cause a rebuild; Release must have
    // dropped the context. The count reaches 2 because Release does not reset it.
    ASSERT_TRUE(surface.MakeCurrent(8, 8));
    EXPECT_EQ(surface.contextBuilds(), 2);
}

} // namespace
} // namespace vistrel
