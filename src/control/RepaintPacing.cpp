/*
 * Times each paint and makes a download's repaint wait in proportion to its cost.
 */
#include "control/RepaintPacing.h"

namespace vistrel {

void RepaintPacing::PaintEnded(uint32_t nowMs) {
    painted_ = true;
    lastPaintEndMs_ = nowMs;
    lastPaintCostMs_ = nowMs - paintStartMs_; // unsigned: right across the clock's wrap
}

uint32_t RepaintPacing::WaitBeforeRepaint(uint32_t nowMs) const {
    if (!painted_) return 0;
    // Widened to 64 bits so the product cannot overflow. After a 50 ms paint, asking 30 ms later
    // gives 170.
    const uint64_t idleWanted = uint64_t{lastPaintCostMs_} * kIdlePerPaintCost;
    const uint32_t idleSoFar = nowMs - lastPaintEndMs_;
    return idleSoFar >= idleWanted ? 0 : static_cast<uint32_t>(idleWanted - idleSoFar);
}

} // namespace vistrel
