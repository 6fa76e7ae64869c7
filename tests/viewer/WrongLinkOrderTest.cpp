// This program is linked with the GL dispatch library ahead of OSMesa on purpose, the
// mistake that turns every GL call into a silent no-op. The surface must notice.
#include "viewer/OffscreenSurface.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(WrongLinkOrder, SurfaceRefusesToRenderAndSaysWhy) {
    OffscreenSurface surface;
    EXPECT_FALSE(surface.MakeCurrent(32, 32));
    EXPECT_FALSE(surface.ready());
    EXPECT_NE(surface.error().find("libOSMesa must come before"), std::string::npos) << surface.error();
    // It keeps refusing rather than drawing on a dead context.
    EXPECT_FALSE(surface.MakeCurrent(32, 32));
}

} // namespace
} // namespace vistrel
