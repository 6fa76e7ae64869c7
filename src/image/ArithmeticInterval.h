#pragma once
// The one step the WLM coder and decoder must do identically: narrowing the 16-bit
// interval [low, high] to a symbol's share [lowCount, highCount) of `scale`, both new
// bounds computed from the old low. (The decoder gets the same quotients by multiplying
// with the scale's reciprocal.)

#include <cstdint>

namespace vistrel {

inline void NarrowInterval(uint32_t& low, uint32_t& high, int32_t lowCount, int32_t highCount, int32_t scale) {
    const int32_t range = static_cast<int32_t>(high) - static_cast<int32_t>(low) + 1;
    const uint32_t oldLow = low;
    high = (oldLow + static_cast<uint32_t>((highCount * range) / scale) - 1) & 0xFFFF;
    low = (oldLow + static_cast<uint32_t>((lowCount * range) / scale)) & 0xFFFF;
}

} // namespace vistrel
