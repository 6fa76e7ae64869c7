#pragma once
// How often a download's refinement may be painted. Every notification of a model
// download asks for a repaint, and on a large scene a paint costs far more than the
// refinement it shows: a million-face scene arriving over a fast connection would spend
// nearly all of its streaming time painting frames nobody has time to look at. So while
// a download refines the scene, a repaint it asks for goes through only once the time
// since the last paint ended is a few times what that paint cost; paints then take at
// most a fifth of the time, the picture still refines visibly, and input between paints
// stays quick. A held-back repaint is painted when the wait is over or when the download
// ends, whichever comes first. Repaints the user asks for (a new view, a changed
// property) are never held back.

#include <cstdint>

namespace vistrel {

class RepaintPacing {
public:
    // After a paint that cost C ms, a download's repaint waits until C * this has passed.
    static constexpr uint32_t kIdlePerPaintCost = 4;

    // Times from the host's monotonic millisecond clock.
    void PaintStarted(uint32_t nowMs) { paintStartMs_ = nowMs; }
    void PaintEnded(uint32_t nowMs);
    // How long a download's repaint asked for at `nowMs` should wait; 0: paint it now.
    uint32_t WaitBeforeRepaint(uint32_t nowMs) const;
    // A new scene: its first picture is painted at once, whatever the old scene cost.
    void Forget() { *this = RepaintPacing{}; }

private:
    uint32_t paintStartMs_ = 0;
    bool painted_ = false;
    uint32_t lastPaintEndMs_ = 0;
    uint32_t lastPaintCostMs_ = 0;
};

} // namespace vistrel
