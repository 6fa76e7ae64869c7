// This program is linked with glvnd's GL dispatch library ahead of everything, as Qt
// programs are: its gl* names come first in the global lookup. The surface loads OSMesa
// itself and takes OSMesa's own functions, so it must draw real pixels all the same.
#include "viewer/OffscreenSurface.h"
#include "viewer/RenderScene.h"
#include "viewer/TestGl.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(ForeignGlFirst, SurfaceDrawsThroughOsMesaAllTheSame) {
    // The dispatcher's glClear is the one a plain call would reach.
    void* dispatcherClear = dlsym(RTLD_DEFAULT, "glClear");
    ASSERT_NE(dispatcherClear, nullptr) << "the dispatch library is not loaded";

    OffscreenSurface surface;
    ASSERT_TRUE(surface.MakeCurrent(8, 4)) << surface.error();
    EXPECT_NE(reinterpret_cast<void*>(gl.Clear), dispatcherClear);
    gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    surface.Finish();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* pixel = surface.pixelAt(x, y);
            ASSERT_EQ(pixel[0], 0) << x << "," << y;
            ASSERT_EQ(pixel[1], 255) << x << "," << y;
        }
}

} // namespace
} // namespace vistrel
