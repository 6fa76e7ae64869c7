// When a download's repaint may be painted: after a paint that cost C ms, not before
// 4 C ms have passed since it ended.

#include "control/RepaintPacing.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(RepaintPacing, NothingWaitsBeforeTheFirstPaint) {
    RepaintPacing pacing;
    EXPECT_EQ(pacing.WaitBeforeRepaint(0), 0u);
    EXPECT_EQ(pacing.WaitBeforeRepaint(123456), 0u);
}

TEST(RepaintPacing, WaitsFourTimesTheLastPaintsCostAfterItEnded) {
    struct Case {
        uint32_t paintStart, paintEnd, askedAt, wait;
    };
    const Case cases[] = {
        {1000, 1100, 1100, 400}, // right after a 100 ms paint
        {1000, 1100, 1350, 150},
        {1000, 1100, 1500, 0},
        {1000, 1100, 9000, 0},
        {1000, 1000, 1000, 0},   // a paint within the clock's resolution holds nothing back
        {0xFFFFFFF0u, 40, 100, 164}, // across the clock's wrap: a 56 ms paint, 60 ms ago
    };
    for (const Case& c : cases) {
        RepaintPacing pacing;
        pacing.PaintStarted(c.paintStart);
        pacing.PaintEnded(c.paintEnd);
        EXPECT_EQ(pacing.WaitBeforeRepaint(c.askedAt), c.wait) << c.paintStart << ".." << c.paintEnd << " @" << c.askedAt;
    }
}

TEST(RepaintPacing, ANewSceneIsPaintedAtOnce) {
    RepaintPacing pacing;
    pacing.PaintStarted(0);
    pacing.PaintEnded(500);
    ASSERT_GT(pacing.WaitBeforeRepaint(600), 0u);
    pacing.Forget();
    EXPECT_EQ(pacing.WaitBeforeRepaint(600), 0u);
}

} // namespace
} // namespace vistrel
