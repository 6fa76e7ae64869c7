// The control's repaints while a download refines the scene: held back while the last
// paint's cost is a large share of the time since it, released by a timer or by the end
// of the download, and never held for what the user does.

#include "download/StreamFixture.h"

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kHeldRepaintTimer = 2;

struct ControlRepaint : StreamFixture {
    const KnownSplitMesh known = KnownIcosphere();
    File3dpLayout layout;
    const Bytes file = Build3dpFile(SceneOfKnownMesh(known), &layout);
    std::span<const uint8_t> base() const { return std::span<const uint8_t>(file).first(layout.sceneChunkLength + 16); }
    std::span<const uint8_t> splits() const { return std::span<const uint8_t>(file).subspan(layout.sceneChunkLength + 16); }

    // A paint from `startMs` that takes 100 ms; the clock stands 100 ms after its end.
    void PaintCosting100MsAt(uint32_t startMs) {
        host.clockMs = startMs;
        host.tickStepMs = 100;
        ASSERT_TRUE(control.OnDraw(64, 48)) << (host.errors.empty() ? "" : host.errors.back());
        host.tickStepMs = 0;
    }
    bool HeldRepaintTimerRuns() const {
        for (const auto& [id, interval] : host.timers)
            if (id == kHeldRepaintTimer) return true;
        return false;
    }
};

TEST_F(ControlRepaint, ARefinementIsPaintedWhenTheWaitIsOver) {
    Open();
    Deliver(base());
    PaintCosting100MsAt(1000); // ends at 1100; the clock stands at 1200
    const int before = host.invalidations;
    const std::span<const uint8_t> rest = splits();
    Deliver(rest.first(rest.size() / 3));
    Deliver(rest.subspan(rest.size() / 3, rest.size() / 3));
    EXPECT_EQ(host.invalidations, before) << "held back until 400 ms after the paint";
    EXPECT_TRUE(HeldRepaintTimerRuns());
    EXPECT_GT(AppliedSplits(), 0) << "the splits are applied meanwhile";

    host.AdvanceClock(299);
    EXPECT_EQ(host.invalidations, before);
    host.AdvanceClock(1); // 1500
    EXPECT_EQ(host.invalidations, before + 1);
    EXPECT_FALSE(HeldRepaintTimerRuns());
}

TEST_F(ControlRepaint, TheEndOfTheDownloadIsPaintedAtOnce) {
    Open();
    Deliver(base());
    PaintCosting100MsAt(1000);
    Deliver(splits());
    const int before = host.invalidations;
    uint64_t bytesSeen = 0; // what a progress display reads at the repaint request
    host.onInvalidate = [&] {
        if (control.modelDownload() != nullptr) bytesSeen = control.modelDownload()->cache().GetLength();
    };
    FinishAndPump();
    EXPECT_EQ(host.invalidations, before + 1);
    EXPECT_EQ(bytesSeen, file.size()) << "asked for while the download's last bytes can still be read";
    EXPECT_FALSE(HeldRepaintTimerRuns());
    EXPECT_EQ(AppliedSplits(), static_cast<int32_t>(known.splits.size()));
}

TEST_F(ControlRepaint, APaintMeanwhileShowsTheHeldRefinement) {
    Open();
    Deliver(base());
    PaintCosting100MsAt(1000);
    const std::span<const uint8_t> rest = splits();
    Deliver(rest.first(rest.size() / 2));
    ASSERT_TRUE(HeldRepaintTimerRuns());
    control.setPolymode(kPolyShaded); // the user's change is painted at once
    const int before = host.invalidations;
    PaintCosting100MsAt(1300);
    EXPECT_FALSE(HeldRepaintTimerRuns()) << "that paint showed the refinement";
    host.AdvanceClock(1000);
    EXPECT_EQ(host.invalidations, before);
}

TEST_F(ControlRepaint, ANewFileIsPaintedAtOnce) {
    Open();
    Deliver(base());
    PaintCosting100MsAt(1000);
    Deliver(splits().first(10));
    ASSERT_TRUE(HeldRepaintTimerRuns());
    Open("scenes/other.3dp");
    EXPECT_FALSE(HeldRepaintTimerRuns());
    Deliver(base());
    const int afterBase = host.invalidations;
    Deliver(splits());
    EXPECT_GT(host.invalidations, afterBase) << "the old scene's paint holds nothing of the new one back";
    EXPECT_FALSE(HeldRepaintTimerRuns());
}

} // namespace
} // namespace vistrel::testing
