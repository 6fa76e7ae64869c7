// Clip-plane outcodes of the face corners.

#include "interaction/PickRegionFilter.h"

#include <cmath>

namespace vistrel {

namespace {
// Relative margin around each clip plane: far above float rounding in the GL pipeline
// (about 1e-7 relative), far below the size of a pick region.
constexpr double kMargin = 1e-4;
} // namespace

PickRegionFilter::PickRegionFilter(const double clipFromObject[16]) {
    for (int i = 0; i < 16; ++i) m_[i] = clipFromObject[i];
}

uint8_t PickRegionFilter::OutsideBits(Vec3 p) const {
    const double x = m_[0] * p.x + m_[4] * p.y + m_[8] * p.z + m_[12];
    const double y = m_[1] * p.x + m_[5] * p.y + m_[9] * p.z + m_[13];
    const double z = m_[2] * p.x + m_[6] * p.y + m_[10] * p.z + m_[14];
    const double w = m_[3] * p.x + m_[7] * p.y + m_[11] * p.z + m_[15];
    const double limit = w + kMargin * (std::fabs(w) + std::fabs(x) + std::fabs(y) + std::fabs(z));
    uint8_t bits = 0;
    if (x < -limit) bits |= 1;
    if (x > limit) bits |= 2;
    if (y < -limit) bits |= 4;
    if (y > limit) bits |= 8;
    if (z < -limit) bits |= 16;
    if (z > limit) bits |= 32;
    return bits;
}

} // namespace vistrel
